// Headless runner: loads any ROM, runs it for a number of frames without a
// window and reports a hash of work RAM and the emulation speed. Used by the
// tests, the benchmarks and anyone debugging the console.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/crc32.h"
#include "console/fnv1a.h"
#include "console/megadrive.h"
#include "games/game_module.h"
#include "picture_writer.h"
#include "runner_options.h"
#include "session_run.h"
#include "wav_writer.h"

namespace {

// The most sound one video frame brings: a PAL frame (49.7 a second) at the
// machine's own rate of about 52.8 kHz gives 1062 frames, 48 kHz fewer.
constexpr uint64_t kMaxAudioFramesPerFrame = 1100;

// Prints the message with the program's prefix to stderr and returns 1, so every error path in
// main is a single return fail(...) that exits with 1.
int fail(const std::string& message) {
  std::fprintf(stderr, "headless_runner: %s\n", message.c_str());
  return 1;
}

// Reads a whole regular file of at most `limit` bytes.
bool read_file(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "cannot read " + path + ": not a readable file";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  // A size error and a file over the limit give different messages; the limit is checked before
  // any memory is allocated.
  if (ec || size > limit) {
    error = "cannot read " + path + (ec ? ": unreadable" : ": too large");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  out.resize(size_t(size));
  // A read shorter than the reported size counts as a failure.
  if (!in || !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size))) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

// Truncates any existing file and returns whether the stream is still good after the write, which
// also covers a file that failed to open.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The collection's own games keep the timing they were made against; any
// other ROM gets the console's.
TimingProfile default_timing(const std::vector<uint8_t>& rom_bytes) {
  // A ROM counts as one of the collection's own only when both its CRC32 and its byte size match a
  // known entry.
  const uint32_t crc = crc32(rom_bytes);
  for (const KnownRom& known : known_roms(create_game_modules())) {
    if (known.crc == crc && known.size == rom_bytes.size()) return TimingProfile::Original;
  }
  return TimingProfile::Hardware;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = parse_runner_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) return fail(error);
  // The worst-case audio per frame sets how many frames a WAV file can hold, and this is checked
  // before the ROM is read.
  const uint64_t wav_frame_limit = max_wav_video_frames(kMaxAudioFramesPerFrame);
  if (!options->wav_path.empty() && uint64_t(options->frames) > wav_frame_limit) {
    return fail("--frames " + std::to_string(options->frames) +
                " is more than a WAV file can hold: at most " + std::to_string(wav_frame_limit) +
                " frames with --wav");
  }

  std::vector<uint8_t> rom_bytes;
  if (!read_file(options->rom_path, MegaDrive::kMaxRomBytes, rom_bytes, error)) return fail(error);

  std::vector<uint32_t> pad_words;
  if (!options->pads_path.empty()) {
    std::vector<uint8_t> bytes;
    // The pad file is limited to 1 GiB. Each 4 bytes form one little-endian word per frame, and 1
    // to 3 trailing bytes are ignored. For example, bytes 01 02 03 04 give 0x04030201: pad 0 gets
    // 0x0201 and pad 1 gets 0x0403.
    if (!read_file(options->pads_path, size_t(1) << 30, bytes, error)) return fail(error);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
      pad_words.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                          uint32_t(bytes[i + 3]) << 24);
    }
  }

  const bool uses_state = !options->state_in_path.empty() || !options->state_out_path.empty();
  // Session runs have no state files, so the mix is rejected before the session starts;
  // --soundtrack also turns on session mode.
  if (options->session && uses_state) return fail("--state-in and --state-out run without --session");
  if (options->session) return run_session(*options, rom_bytes, pad_words);

  auto md = std::make_unique<MegaDrive>();
  if (!md->load_rom(rom_bytes)) return fail("not a usable ROM image: " + options->rom_path);
  // An explicit --timing wins; otherwise the ROM's identity picks the profile. The profile is set
  // before reset.
  md->set_timing_profile(options->timing.value_or(default_timing(rom_bytes)));
  md->reset();
  // The state is loaded after reset and may be at most 1 MiB.
  if (!options->state_in_path.empty()) {
    std::vector<uint8_t> blob;
    if (!read_file(options->state_in_path, size_t(1) << 20, blob, error)) return fail(error);
    if (!md->load_state(blob)) {
      return fail("cannot load state " + options->state_in_path +
                  ": not a machine state of this version, or damaged");
    }
  }

  WavStream wav;
  if (!options->wav_path.empty()) {
    // The WAV sample rate is the master clock divided by the audio divider, rounded to the nearest
    // whole number.
    const uint32_t rate = uint32_t(md->master_clock() / MegaDrive::kAudioDivider + 0.5);
    if (!wav.open(options->wav_path, rate)) return fail("cannot write " + options->wav_path);
  }
  const auto start = std::chrono::steady_clock::now();
  for (long frame = 0; frame < options->frames; ++frame) {
    // Frames beyond the end of the pad file get the word 0.
    const uint32_t word = size_t(frame) < pad_words.size() ? pad_words[size_t(frame)] : 0;
    md->pads[0] = uint16_t(word);
    md->pads[1] = uint16_t(word >> 16);
    md->run_frame();
    // Each frame's audio is appended as soon as the frame has run.
    if (!options->wav_path.empty() && !wav.append(md->audio_out.data(), size_t(md->audio_frames))) {
      return fail("cannot write " + options->wav_path);
    }
  }
  // The measured time covers only the frame loop, not the PNG, WAV finish or state writing.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The picture written is the one left by the last frame run.
  if (!options->png_path.empty() &&
      !write_picture_png(options->png_path, md->vdp.picture, md->vdp.output_width, md->vdp.output_height,
                         Vdp::kRowStride)) {
    return fail("cannot write " + options->png_path);
  }
  if (!options->wav_path.empty() && !wav.finish()) return fail("cannot write " + options->wav_path);

  if (!options->state_out_path.empty() && !write_file(options->state_out_path, md->save_state())) {
    return fail("cannot write " + options->state_out_path);
  }

  // The RAM hash is FNV-1a over the whole of work RAM. fps falls back to 0 when no time was
  // measured, as with --frames 0.
  std::printf("ram %08x\n", fnv1a32(md->ram, sizeof md->ram));
  std::printf("fps %.1f\n", seconds > 0 ? double(options->frames) / seconds : 0.0);
  return 0;
}
