// The running program draws the game through a slang preset chosen by a
// script, and "Off" brings the built-in filter back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program_runner.h"
#include "video/pictures.h"

namespace {

const fs::path kHelloWorld = fs::path(QC_TESTDATA_DIR) / "roms" / "sgdk-hello-world.bin";
const fs::path kLottes = fs::path(QC_TESTDATA_DIR) / "slang" / "crt" / "crt-lottes.slangp";

TEST(SlangProgram, APresetChangesThePictureAndOffRestoresIt) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string script =
      "5 tap enter\n"
      "30 shot base\n"
      "31 set slang_preset=" +
      kLottes.string() +
      "\n"
      "33 shot preset\n"
      "34 set slang_preset=\n"
      "36 shot off\n"
      "37 set slang_preset=shaders/missing.slangp\n"
      "39 shot missing\n"
      "40 quit\n";
  const ScriptRun run =
      run_script(folder, script, {"--capture-size", "640x448", "--rom", kHelloWorld.string()});
  ASSERT_EQ(run.exit_code, 0);
  if (const char* keep = std::getenv("QC_VIDEO_DUMP_DIR")) {
    for (const char* name : {"base", "preset", "off", "missing"}) {
      std::error_code ec;
      fs::copy_file(run.out / (std::string(name) + ".png"),
                    fs::path(keep) / ("slang_program_" + std::string(name) + ".png"),
                    fs::copy_options::overwrite_existing, ec);
    }
  }
  DecodedPicture base, preset, missing, off;
  ASSERT_TRUE(load_picture_file(run.out / "base.png", &base));
  ASSERT_TRUE(load_picture_file(run.out / "preset.png", &preset));
  ASSERT_TRUE(load_picture_file(run.out / "missing.png", &missing));
  ASSERT_TRUE(load_picture_file(run.out / "off.png", &off));
  ASSERT_EQ(base.argb.size(), preset.argb.size());
  // The scanlines and the glow change most of the lit pixels (the picture
  // is white text on black).
  size_t lit = 0;
  size_t differing = 0;
  for (size_t i = 0; i < base.argb.size(); ++i) {
    if ((base.argb[i] & 0xFFFFFF) == 0 && (preset.argb[i] & 0xFFFFFF) == 0) continue;
    ++lit;
    differing += base.argb[i] != preset.argb[i];
  }
  EXPECT_GT(lit, 1000u);
  EXPECT_GT(differing, lit / 2) << "the preset hardly changed the picture";
  EXPECT_EQ(off.argb, base.argb) << "Off brings back the built-in filter";
  // A preset that is not there: the built-in filter, and the notice over it.
  ASSERT_EQ(missing.argb.size(), base.argb.size());
  differing = 0;
  for (size_t i = 0; i < base.argb.size(); ++i) differing += base.argb[i] != missing.argb[i];
  EXPECT_GT(differing, 0u);
  EXPECT_LT(differing, base.argb.size() / 4);
}

}  // namespace
