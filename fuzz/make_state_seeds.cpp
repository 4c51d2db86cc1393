// Writes the load_state fuzz seeds into the folder given as the only argument:
// real blobs of the fixture machine (just reset, running, PAL) and one copy of
// the running blob per single-field corruption.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/megadrive.h"
#include "console/state_fixture.h"

namespace {

// Truncates and writes; a failed open or short write gives false.
bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Turns a field name into a file name by replacing every character other than an ASCII letter or
// digit with '_'. For example, "vdp.reg[1]" becomes "bad_vdp_reg_1_.state".
std::string file_name(const char* field) {
  std::string name = "bad_";
  for (const char* p = field; *p; ++p) {
    const char c = *p;
    name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  }
  return name + ".state";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_state_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);

  auto md = std::make_unique<MegaDrive>();
  state_fixture::start(*md);
  // Saved straight after start, before any frame has run.
  bool ok = write_file(folder / "reset.state", md->save_state());
  for (int i = 0; i < 5; ++i) md->run_frame();
  const std::vector<uint8_t> running = md->save_state();
  ok = write_file(folder / "running.state", running) && ok;
  std::vector<uint8_t> pal = running;
  // A copy of the running state with one byte changed, at offset 10.
  pal[10] = 1;
  ok = write_file(folder / "pal.state", pal) && ok;
  // Each corruption goes onto a fresh copy of the running state, so each file carries exactly one
  // damaged field.
  for (const auto& c : state_fixture::corruptions()) {
    std::vector<uint8_t> bad = running;
    state_fixture::apply(bad, c);
    ok = write_file(folder / file_name(c.field), bad) && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "make_state_seeds: cannot write into %s\n", folder.string().c_str());
    return 1;
  }
  return 0;
}
