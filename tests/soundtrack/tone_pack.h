#pragma once
// A soundtrack pack made on the spot: WAV tracks holding sine tones of known
// pitch and level, a cue sheet naming them, and the pack_commands fixture
// (a game that writes pack commands on a schedule) to play them with.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "soundtrack/patch_builders.h"
#include "soundtrack/soundtrack_pack.h"

namespace tone_pack {

inline void put16(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}
inline void put32(std::vector<uint8_t>& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

// A 16-bit PCM WAV file; `samples` interleaved when `channels` is 2.
inline std::vector<uint8_t> wav_file(int channels, int rate, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
  put32(bytes, uint32_t(36 + samples.size() * 2));
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(bytes, 16);
  put16(bytes, 1);
  put16(bytes, uint32_t(channels));
  put32(bytes, uint32_t(rate));
  put32(bytes, uint32_t(rate * channels * 2));
  put16(bytes, uint32_t(channels * 2));
  put16(bytes, 16);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put32(bytes, uint32_t(samples.size() * 2));
  for (int16_t sample : samples) put16(bytes, uint16_t(sample));
  return bytes;
}

// A stereo sine of `hz` at `amplitude` (0..1 of full scale), 44100 Hz.
inline std::vector<uint8_t> tone_wav(double hz, double seconds, double amplitude) {
  const int frames = int(seconds * 44100.0);
  std::vector<int16_t> samples;
  samples.reserve(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const auto value = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / 44100.0)));
    samples.push_back(value);
    samples.push_back(value);
  }
  return wav_file(2, 44100, samples);
}

inline bool write_all(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}
inline bool write_text(const std::filesystem::path& path, const std::string& text) {
  return write_all(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Track 1: 1000 Hz at half scale, 0.5 s, loops to its start.
// Track 2: 500 Hz at half scale, 0.25 s, REM NOLOOP.
// Track 3: 1500 Hz at a quarter scale, 0.5 s, loops from 0.25 s on.
constexpr double kTrack1Hz = 1000.0;
constexpr double kTrack2Hz = 500.0;
constexpr double kTrack3Hz = 1500.0;
constexpr double kTrack1Seconds = 0.5;
constexpr double kTrack2Seconds = 0.25;
constexpr double kTrack3Seconds = 0.5;

// Writes the tracks and "tones.cue" into `folder` (with an empty IPS patch
// so the folder is a pack); the returned pack names them.
inline SoundtrackPack write_tone_pack(const std::filesystem::path& folder, const std::string& game = "glh") {
  write_all(folder / "01_FirstTone.wav", tone_wav(kTrack1Hz, kTrack1Seconds, 0.5));
  write_all(folder / "02_SecondTone.wav", tone_wav(kTrack2Hz, kTrack2Seconds, 0.5));
  write_all(folder / "03_ThirdTone.wav", tone_wav(kTrack3Hz, kTrack3Seconds, 0.25));
  // 0.25 s is 18.75 CD frames of 588 sample frames: REM LOOP counts those.
  write_text(folder / "tones.cue",
             "FILE \"01_FirstTone.wav\" WAVE\n"
             "  TRACK 01 AUDIO\n"
             "    INDEX 01 00:00:00\n"
             "FILE \"02_SecondTone.wav\" WAVE\n"
             "  TRACK 02 AUDIO\n"
             "    REM NOLOOP\n"
             "    INDEX 01 00:00:00\n"
             "FILE \"03_ThirdTone.wav\" WAVE\n"
             "  TRACK 03 AUDIO\n"
             "    REM LOOP 19\n"
             "    INDEX 01 00:00:00\n");
  write_all(folder / "tones.ips", {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'});
  SoundtrackPack pack;
  pack.name = folder.filename().string();
  pack.game = game;
  pack.folder = folder;
  pack.cue = folder / "tones.cue";
  pack.patch = folder / "tones.ips";
  pack.patches = {{pack.patch, 0}};
  pack.tracks = 3;
  return pack;
}

// One scheduled write of the pack_commands fixture.
struct Scheduled {
  uint16_t frame;
  uint32_t address;
  uint16_t value;
};
constexpr uint32_t kArm = 0x03F7FA;
constexpr uint32_t kCommand = 0x03F7FE;
constexpr uint32_t kScheduleOffset = 0x200;
constexpr size_t kScheduleEntries = (0x400 - kScheduleOffset) / 8 - 1;

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixture image with `schedule` in place of the built-in one.
inline std::vector<uint8_t> commands_rom(const std::vector<Scheduled>& schedule) {
  std::vector<uint8_t> rom = read_bytes(std::string(QC_FIXTURE_DIR) + "/pack_commands.bin");
  if (rom.size() < 0x400 || schedule.size() > kScheduleEntries) return {};
  size_t at = kScheduleOffset;
  auto word = [&](uint32_t value) {
    rom[at++] = uint8_t(value >> 8);
    rom[at++] = uint8_t(value);
  };
  for (const Scheduled& entry : schedule) {
    word(entry.frame);
    word(entry.address >> 16);
    word(entry.address & 0xFFFF);
    word(entry.value);
  }
  word(0xFFFF);
  return rom;
}

// Positive-going zero crossings of one channel per second: the pitch of a
// clean tone.
inline double crossing_hz(const std::vector<int16_t>& stereo, size_t first_frame, size_t frames,
                          double rate) {
  int crossings = 0;
  for (size_t i = first_frame + 1; i < first_frame + frames && 2 * i < stereo.size(); ++i) {
    if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
  }
  return crossings * rate / double(frames);
}

// The largest absolute sample of one channel over a stretch.
inline int peak(const std::vector<int16_t>& stereo, size_t first_frame, size_t frames) {
  int most = 0;
  for (size_t i = first_frame; i < first_frame + frames && 2 * i < stereo.size(); ++i) {
    most = std::max(most, std::abs(int(stereo[2 * i])));
  }
  return most;
}

}  // namespace tone_pack
