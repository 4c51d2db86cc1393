/*
 * Runs a ROM for a set number of frames inside a 48 kHz Session, streaming each frame's audio to a
 * WAV when one is asked for. After the last frame it saves that frame's picture as a PNG and
 * prints a hash of RAM and the frames per second.
 */
#include "session_run.h"

#include <chrono>
#include <cstdio>

#include "console/fnv1a.h"
#include "games/game_module.h"
#include "session/png_writer.h"
#include "session/session.h"
#include "soundtrack/soundtrack_pack.h"
#include "wav_writer.h"

namespace {

// Both the session's resampler and the WAV header take this rate, so the file plays at the speed
// it was mixed.
constexpr double kOutputRate = 48000.0;

int fail(const std::string& message) {
  std::fprintf(stderr, "headless_runner: %s\n", message.c_str());
  return 1;
}

}  // namespace

int run_session(const RunnerOptions& options, const std::vector<uint8_t>& rom_bytes,
                const std::vector<uint32_t>& pad_words) {
  const auto module = create_rom_module(rom_bytes, options.rom_path);
  auto session = std::make_unique<Session>();
  session->set_output_rate(kOutputRate);
  if (!session->load(module.get(), rom_bytes)) return fail("not a usable ROM image: " + options.rom_path);
  session->apply_settings(Settings{});
  if (options.timing) {
    // The session takes the hardware timing for any ROM; --timing overrides
    // it, from power-on.
    session->machine->set_timing_profile(*options.timing);
    session->machine->reset();
  }
  if (!options.soundtrack_cue.empty()) {
    // The cue sheet alone makes the pack: the ROM given is taken as already patched.
    SoundtrackPack pack;
    pack.cue = options.soundtrack_cue;
    pack.folder = pack.cue.parent_path();
    std::string error;
    if (!session->attach_soundtrack(pack, error)) return fail("soundtrack not used: " + error);
  }

  const bool want_audio = !options.wav_path.empty();
  WavStream wav;
  // Any early return from here on leaves the stream unfinished, and its destructor deletes the
  // partial file.
  if (want_audio && !wav.open(options.wav_path, uint32_t(kOutputRate)))
    return fail("cannot write " + options.wav_path);
  std::vector<int16_t> audio;
  const auto start = std::chrono::steady_clock::now();
  for (long frame = 0; frame < options.frames; ++frame) {
    // The low half goes to the first pad and the high half to the second, e.g. 0x00020001 gives
    // 0x0001 and 0x0002; frames past the end of pad_words get 0.
    const uint32_t word = size_t(frame) < pad_words.size() ? pad_words[size_t(frame)] : 0;
    session->run_frame(uint16_t(word), uint16_t(word >> 16));
    if (!want_audio) continue;
    audio.clear();
    session->mix_audio(audio, 1.0);
    // The samples are interleaved stereo, so half their count is the number of frames.
    if (!wav.append(audio.data(), audio.size() / 2)) return fail("cannot write " + options.wav_path);
  }
  // The time covers emulation and audio writing but not the PNG.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (!options.png_path.empty()) {
    const SessionPicture picture = session->frame_picture(0);
    if (!write_png(options.png_path, picture.pixels, picture.width, picture.height)) {
      return fail("cannot write " + options.png_path);
    }
  }
  if (want_audio && !wav.finish()) return fail("cannot write " + options.wav_path);

  std::printf("ram %08x\n", fnv1a32(session->machine->ram, sizeof session->machine->ram));
  // With zero frames the loop never runs and seconds can be 0, so this prints 0.0 instead of
  // dividing by zero.
  std::printf("fps %.1f\n", seconds > 0 ? double(options.frames) / seconds : 0.0);
  return 0;
}
