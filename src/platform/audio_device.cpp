#include "platform/audio_device.h"

#include <SDL2/SDL.h>

namespace platform {
namespace {

// Frames the driver pulls at a time: small, so that what the queue reports
// is close to what is still to be heard. Drivers that pace themselves by
// sleeping (the dummy one) run a little fast with this size, never slow, so
// the queue cannot creep up to its quarter-second limit there.
constexpr int kDriverFrames = 512;
constexpr int kBytesPerFrame = 4;

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override { close(); }

  bool open(int sample_rate) override {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return false;
    }
    subsystem_started_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = sample_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kDriverFrames;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so
    // the queue always counts frames at our own rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      error_ = SDL_GetError();
      close();
      return false;
    }
    error_.clear();
    return true;
  }

  void close() override {
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
    if (subsystem_started_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_started_ = false;
    }
  }

  bool is_open() const override { return device_ != 0; }

  bool failed() const override {
    // A lost device is the only way an opened one reads as stopped: paused
    // and playing both mean it is alive.
    return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
  }

  bool queue(const int16_t* samples, int frames) override {
    if (device_ == 0 || frames <= 0) return false;
    if (SDL_QueueAudio(device_, samples, Uint32(frames) * kBytesPerFrame) != 0) {
      error_ = SDL_GetError();
      return false;
    }
    return true;
  }

  int queued_frames() const override {
    if (device_ == 0) return 0;
    return int(SDL_GetQueuedAudioSize(device_) / kBytesPerFrame);
  }

  void set_playing(bool playing) override {
    if (device_ != 0) SDL_PauseAudioDevice(device_, playing ? 0 : 1);
  }

  const std::string& error() const override { return error_; }

 private:
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_started_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<AudioDevice> make_system_audio_device() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace platform
