#pragma once
// The sound card as the audio output sees it: one stream of interleaved
// stereo 16-bit frames with a queue in front of it. The interface is
// abstract so the queue rules above it can be tested against a scripted
// device; make_system_audio_device() gives the real one.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Opens the default output at `sample_rate` frames per second, stereo,
  // signed 16-bit, stopped. False (with error() set) when there is no audio
  // driver or no device.
  virtual bool open(int sample_rate) = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // The open device stopped working (unplugged, sound server gone). Only a
  // close and a new open can bring sound back.
  virtual bool failed() const = 0;
  // Appends frames to the queue; false when the device refuses them.
  virtual bool queue(const int16_t* samples, int frames) = 0;
  // Frames queued and not yet handed to the hardware.
  virtual int queued_frames() const = 0;
  virtual void set_playing(bool playing) = 0;
  virtual const std::string& error() const = 0;
};

std::unique_ptr<AudioDevice> make_system_audio_device();

}  // namespace platform
