/*
 * Gives Starwick's sound test its track list and drives the game's sound driver by queueing
 * request bytes. The boot waits until the state byte's low seven bits read 0x0F, which marks the
 * sound driver as running. Stop clears the queue and sends 0xEB, and play sends a track's id as
 * the request.
 */
#include "games/starwick_jukebox.h"

#include "console/megadrive.h"
#include "games/game_ram.h"
#include "games/jukebox_driver.h"

namespace {

constexpr uint32_t kScene = 0xFFFFD1;  // byte; low 7 bits 0x0F once the sound driver is running
constexpr uint8_t kStop = 0xEB;
// The effect range handed to add_unnamed_effects. The named list also holds 0xE8 and 0xE9, which
// lie outside this range.
constexpr int kFirstEffect = 0xA0;
constexpr int kLastEffect = 0xDF;

}  // namespace

std::vector<JukeboxTrack> starwick_jukebox_tracks() {
  // The third field is true for the music entries and false for the effects, and every music id
  // lies in 0x82-0x9F.
  std::vector<JukeboxTrack> tracks = {
      {0x82, "Title", true},           {0x83, "Wickwood", true},       {0x99, "Choose Your Hero", true},
      {0x84, "Ember Fields", true},    {0x85, "Comet Causeway", true}, {0x86, "Waxworks", true},
      {0x87, "Nebula Falls", true},    {0x88, "Glimmer Mines", true},  {0x89, "Tallow Town", true},
      {0x8A, "Moonwell", true},        {0x8B, "Cinder Sky", true},     {0x8C, "Orbit Station", true},
      {0x8D, "Wickless Wastes", true}, {0x8E, "Aurora Spire", true},   {0x8F, "Snuffer's Fortress", true},
      {0x90, "Bonus Round", true},     {0x94, "Boss", true},           {0x96, "Final Boss", true},
      {0x95, "Star Power", true},      {0x9D, "Act Clear", true},      {0x97, "Out of Light", true},
      {0x98, "Game Over", true},       {0x9B, "Continue?", true},      {0x9C, "Ending", true},
      {0x9E, "Staff Roll", true},      {0x9F, "Best Times", true},     {0x9A, "Extra Life", true},
      {0xA0, "Jump", false},           {0xA1, "Spark", false},         {0xA5, "Star Shard", false},
      {0xAB, "Hurt", false},           {0xA7, "Flame Dash", false},    {0xAD, "Bounce", false},
      {0xBD, "Wick Relit", false},     {0xBF, "Enemy Popped", false},  {0xC3, "Checkpoint", false},
      {0xDD, "Menu Move", false},      {0xD3, "Menu Select", false},   {0xD4, "Pause", false},
      {0xD5, "Warp Gate", false},      {0xD6, "Rumble", false},        {0xDE, "Boss Hit", false},
      {0xDF, "Boss Defeated", false},  {0xE8, "Big Explosion", false}, {0xE9, "Goal Bell", false},
  };
  add_unnamed_effects(tracks, kFirstEffect, kLastEffect);
  return tracks;
}

void starwick_stop_sound(MegaDrive& md) {
  // Pending requests are cleared before the stop byte is queued.
  clear_sound_queue(md);
  queue_sound_request(md, kStop);
}

void starwick_jukebox_boot(MegaDrive& md) {
  boot_sound_player(
      md, [](const MegaDrive& m) { return (ram_byte(m, kScene) & 0x7F) == 0x0F; }, 1200, 20,
      starwick_stop_sound);
}

// The id is cut to a byte, so 0x182 would queue 0x82.
void starwick_play_track(MegaDrive& md, int id) { queue_sound_request(md, uint8_t(id)); }
