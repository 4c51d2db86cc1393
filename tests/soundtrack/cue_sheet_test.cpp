// Cue sheets as pack authors write them, tidy and otherwise, and the names
// their tracks and packs are shown under.

#include <gtest/gtest.h>

#include "soundtrack/soundtrack_pack.h"

namespace {

const fs::path kFolder = "/packs/demo";

struct Expected {
  int number;
  // The test turns an empty file into an empty path, so "" means the track has no file.
  const char* file;  // relative to kFolder; "" for a track that never plays
  bool binary;
  // Start and loop are sample positions at 44100 per second; a cue frame is 1/75 s, so 588
  // samples.
  int64_t start;
  int64_t loop;
  bool loops;
  const char* title;
};

struct CueCase {
  const char* what;
  const char* text;
  std::vector<Expected> tracks;
};

TEST(CueSheet, ReadsTracksByTheSheetsRules) {
  const CueCase cases[] = {
      {"quoted names, titles, index and loop",
       "FILE \"01 Intro.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Opening\"\n    INDEX 01 01:02:03\n"
       "    REM LOOP 10\nFILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    REM NOLOOP\n",
       {{1, "01 Intro.wav", false, 2735964, 5880, true, "Opening"}, {2, "02.wav", false, 0, 0, false, ""}}},
      {"CRLF endings, tabs and trailing blanks",
       "\tFILE \"a.bin\" BINARY \r\n\tTRACK 3 AUDIO\t\r\n\t\tINDEX 01 00:01:00\r\n",
       {{3, "a.bin", true, 44100, 0, true, ""}}},
      {"unquoted name ends at the next space",
       "FILE song.wav WAVE\nTRACK 1 AUDIO\n",
       {{1, "song.wav", false, 0, 0, true, ""}}},
      {"a data track and track 0 never play",
       "FILE \"game.bin\" BINARY\nTRACK 01 MODE1/2352\nTRACK 0 AUDIO\nTRACK 2 AUDIO\n",
       {{1, "", false, 0, 0, true, ""},
        {0, "", false, 0, 0, true, ""},
        {2, "game.bin", true, 0, 0, true, ""}}},
      {"commands are case-sensitive and others ignored",
       "file \"x.wav\" WAVE\nFILE \"y.wav\" WAVE\nPERFORMER \"Nobody\"\nTRACK 1 AUDIO\nINDEX 00 00:00:10\n"
       "PREGAP 00:02:00\nREM COMMENT hi\ntitle \"no\"\n",
       {{1, "y.wav", false, 0, 0, true, ""}}},
      {"title with one quote keeps the rest of the line",
       "FILE a.wav WAVE\nTRACK 1 AUDIO\nTITLE \"Half\n",
       {{1, "a.wav", false, 0, 0, true, "\"Half"}}},
      {"title between the first and the last quote",
       "FILE a.wav WAVE\nTRACK 1 AUDIO\nTITLE \"Say \"hi\"\"\n",
       {{1, "a.wav", false, 0, 0, true, "Say \"hi\""}}},
      {"lines before any track change nothing",
       "TITLE \"Album\"\nINDEX 01 00:00:01\nREM LOOP 5\nREM NOLOOP\nFILE a.wav WAVE\nTRACK 1 AUDIO\n",
       {{1, "a.wav", false, 0, 0, true, ""}}},
      {"a track before any file has no file", "TRACK 1 AUDIO\n", {{1, "", false, 0, 0, true, ""}}},
      {"an incomplete or negative index is ignored",
       "FILE a.wav WAVE\nTRACK 1 AUDIO\nINDEX 01 00:05\nTRACK 2 AUDIO\nINDEX 01 -1:00:00\n",
       {{1, "a.wav", false, 0, 0, true, ""}, {2, "a.wav", false, 0, 0, true, ""}}},
      {"huge numbers are refused rather than wrapped",
       "FILE a.wav WAVE\nTRACK 99999999999999999999 AUDIO\nTRACK 1 AUDIO\nINDEX 01 99999999999999:00:00\n"
       "REM LOOP 99999999999999999999\n",
       {{0, "", false, 0, 0, true, ""}, {1, "a.wav", false, 0, 0, true, ""}}},
      {"negative loop points count as none",
       "FILE a.wav WAVE\nTRACK 1 AUDIO\nREM LOOP -40\n",
       {{1, "a.wav", false, 0, 0, true, ""}}},
      {"backslashes in names separate folders",
       "FILE \"music\\a.wav\" WAVE\nTRACK 1 AUDIO\n",
       {{1, "music/a.wav", false, 0, 0, true, ""}}},
      {"empty text", "", {}},
  };
  for (const CueCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CueTrack> tracks = parse_cue(c.text, kFolder);
    ASSERT_EQ(tracks.size(), c.tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
      const Expected& e = c.tracks[i];
      EXPECT_EQ(tracks[i].number, e.number) << i;
      // kFolder / e.file joins with '/', so the backslash case expects the sheet's separator
      // converted.
      EXPECT_EQ(tracks[i].file, *e.file ? kFolder / e.file : fs::path()) << i;
      EXPECT_EQ(tracks[i].binary, e.binary) << i;
      EXPECT_EQ(tracks[i].start, e.start) << i;
      EXPECT_EQ(tracks[i].loop, e.loop) << i;
      EXPECT_EQ(tracks[i].loops, e.loops) << i;
      EXPECT_EQ(tracks[i].title, e.title) << i;
    }
  }
}

// A sheet that cannot be read yields an empty list rather than an error.
TEST(CueSheet, UnreadableFileHasNoTracks) { EXPECT_TRUE(read_cue("/no/such/folder/x.cue").empty()); }

TEST(CueSheet, TrackNamesFromFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"/p/01_StageTheme.wav", "Stage Theme"},
      {"/p/intro_finalBoss2.wav", "intro - final Boss 2"},
      {"/p/07 - Boss.wav", "- Boss"},
      {"/p/12.Ending.flac.wav", "Ending.flac"},
      {"/p/2024.wav", "2024"},
      {"/p/noext", "noext"},
      {"/p/.wav", ""},
  };
  for (const auto& [file, name] : cases) EXPECT_EQ(track_name_from_file(file), name) << file;
}

// Replaces the file-existence check: every path counts as present except one named missing.wav.
bool exists_unless_missing(const fs::path& path) { return path.filename() != "missing.wav"; }

TEST(CueSheet, TrackNamesPreferTitlesAndNumberSharedFiles) {
  const std::vector<CueTrack> tracks = parse_cue(
      "FILE \"01_Title.wav\" WAVE\nTRACK 1 AUDIO\n"
      "FILE \"all.bin\" BINARY\nTRACK 2 AUDIO\nTRACK 3 AUDIO\nTITLE \"Named\"\n"
      "FILE \"missing.wav\" WAVE\nTRACK 4 AUDIO\n"
      "FILE \"01_.wav\" WAVE\nTRACK 5 AUDIO\n"
      "FILE \"data.bin\" BINARY\nTRACK 6 MODE1/2352\n",
      kFolder);
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "Title"}, {2, "Track 2"}, {3, "Named"}, {5, "Track 5"}};
  // Track 4's file is absent and track 6 is data, so both are left out. Track 2 shares all.bin and
  // has no title, and track 5's file name strips to nothing, so both fall back to "Track N"; a
  // TITLE wins over the file name.
  EXPECT_EQ(cue_track_names(tracks, exists_unless_missing), expected);
}

TEST(CueSheet, ShortPackNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"Resona Plunderwing (Orchestral)", "Orchestral"},
      {"Resona Gloamhold Remix by Some Band", "by Some Band"},
      {"Plain Name", "Plain Name"},
      {"Resona", "Resona"},
      {"Name ) then (", "Name ) then ("},
      {"A (x) by B", "x"},
      {"123456789012345678901234567890123", "123456789012345678901234567890123"},
      {"12345678901234567890123456789012345", "12345678901234567890123456789012…"},
      // A cut inside a two-byte character moves back to its start.
      {"1234567890123456789012345678901éé456", "1234567890123456789012345678901…"},
  };
  for (const auto& [name, short_name] : cases) EXPECT_EQ(pack_short_name(name), short_name) << name;
}

}  // namespace
