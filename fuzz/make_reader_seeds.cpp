// Writes the seeds of the small readers' fuzz targets into subfolders of the
// folder given as the only argument: cover pictures and soundtrack WAV files
// from the tests' own builders, honest and hostile, and achievements.ini
// files, autotest scripts and release service answers.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "soundtrack/wav_builders.h"
#include "video/hostile_pictures.h"

namespace {

namespace fs = std::filesystem;

// Truncates the file, then writes the bytes; the stream's state after the write is the result, so
// a file that cannot be opened or a short write both give false.
bool write_seed(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Copies the characters into bytes without a terminating NUL and writes them through the byte
// overload.
bool write_seed(const fs::path& path, const std::string& text) {
  return write_seed(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Achievement files: a full well-formed file, padding with tabs and CRLF endings, progress values
// that are not plain numbers or overflow, broken or unknown section headers and a pair before any
// section, and lines that are comments, have no '=', an empty key or several '='.
const char* const kAchievementFiles[] = {
    "; Quillmoor Collection - achievements earned (delete this file to start again)\n\n[unlocked]\n"
    "all_complete=2024-02-03\nglh_boss1=2024-01-02\n\n[progress]\nall_grandtour=2\nplw_rampage=4\n"
    "stk_collect=2147483647\n\n[general]\nnotice_shown=1\n",
    "[unlocked]\n  \t glh_boss1 \t=   2024-01-02  \t\r\n[progress]\r\n  stk_collect =  12 \n",
    "[progress]\na=abc\nb=42xyz\nc=\nd=-5\ne=+7\nbig=99999999999999999999\n",
    "x=1\n[settings]\nnotice_shown=1\n[ progress ]\nx=5\n[unlocked\ny=z\n[general] junk\nnotice_shown = 7\n",
    "[unlocked]\n; x=1\nnot a pair\n=\nk=a=b\nglh_boss1=\n",
};

// Autotest scripts: each line is a number and a command. The first uses many command words, the
// second odd key spellings and extreme numbers, the third empty, unknown and incomplete lines.
const char* const kScripts[] = {
    "# every command\n0 tap enter\n1 down up\n4 up up\n5 shot start\n6 realtime 0\n7 mark one\n"
    "8 record clip\n9 stoprec\n10 loadstate slot\n11 pads input\n12 set color=9\n13 set "
    "slang_preset=a.slangp\n"
    "14 award glh_final\n15 welcome\n16 click 0.5,0.25\n17 rclick\n18 wheel -3\n19 set refresh=144\n20 "
    "quit\n",
    "3 down 0x41\n3 down 065\n3 down z\n2 up 300\n-1 tap esc\n2147483647 quit\n",
    "0\n\n1 unknown thing\n5 set widescreen=-7\n5 set =\n6 mark ../../etc\n",
};

// Release answers: a full object, spacing around the colon, two tags one character apart in
// length, an escaped quote inside the tag, no tag at all, and a body cut off after the key.
const char* const kAnswers[] = {
    "{\"url\":\"https://example.invalid/releases/1\",\"tag_name\":\"v1.4.0\",\"name\":\"1.4.0\"}",
    "{\"tag_name\" : \"v1.3.1\"}",
    "{\"tag_name\":\"12345678901234567890123456789012345678\"}",
    "{\"tag_name\":\"123456789012345678901234567890123456789\"}",
    "{\"tag_name\":\"v1.\\\"4\"}",
    "{\"name\":\"no tag\"}",
    "{\"tag_name\":",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_reader_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  std::error_code ec;
  // Errors are ignored here; a folder that could not be made shows up as failed writes below.
  for (const char* sub : {"picture", "wav", "achievements", "autotest", "release"}) {
    fs::create_directories(folder / sub, ec);
  }
  bool ok = true;
  for (const hostile_pictures::PictureCase& c : hostile_pictures::picture_cases()) {
    // The write comes before "&& ok", so every seed is still written after an earlier failure.
    ok = write_seed(folder / "picture" / c.name, c.bytes) && ok;
  }
  // The first byte chooses WAV (even) or raw CD audio (odd).
  for (const wav_builders::NamedWav& c : wav_builders::wav_cases()) {
    // A leading 0 byte makes the fuzz target read the rest as a WAV file.
    std::vector<uint8_t> bytes = {0};
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    ok = write_seed(folder / "wav" / c.name, bytes) && ok;
  }
  // One selector byte, 1000 four-byte stereo frames of 0x22, and 3 bytes too few to make another
  // frame.
  std::vector<uint8_t> raw(1 + 4 * 1000 + 3, 0x22);
  raw[0] = 1;
  ok = write_seed(folder / "wav" / "raw_cd.bin", raw) && ok;
  int n = 0;
  for (const char* text : kAchievementFiles) {
    ok = write_seed(folder / "achievements" / ("file" + std::to_string(n++) + ".ini"), std::string(text)) &&
         ok;
  }
  // The explicit length keeps the NUL bytes. The text before them is 32 characters, so 37 takes
  // the four written NULs and the literal's own terminator.
  ok = write_seed(folder / "achievements" / "nul.ini",
                  std::string("[unlocked]\nglh_final=2020-01-01\n\0\0\0\0", 37)) &&
       ok;
  n = 0;
  for (const char* text : kScripts) {
    ok = write_seed(folder / "autotest" / ("script" + std::to_string(n++) + ".txt"), std::string(text)) && ok;
  }
  n = 0;
  for (const char* text : kAnswers) {
    ok = write_seed(folder / "release" / ("answer" + std::to_string(n++) + ".json"), std::string(text)) && ok;
  }
  // Exit code 1 means a seed failed to write, and 2 means the command line was wrong.
  if (!ok) {
    std::fprintf(stderr, "make_reader_seeds: could not write every seed in %s\n", folder.string().c_str());
    return 1;
  }
  return 0;
}
