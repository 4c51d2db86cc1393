#pragma once
// The sessions the slot file fuzz target loads states into: the three games'
// modules and the plain module for any ROM, each running the small state
// fixture program on an image the size of the game's cartridge, forged to
// carry the game's CRC-32 as a recognised cartridge does. The seed maker
// builds the same sessions, so its states fit them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/state_fixture.h"
#include "games/crc_forge.h"
#include "games/game_module.h"
#include "session/session.h"
#include "settings/settings.h"

struct SlotSessions {
  std::vector<std::unique_ptr<GameModule>> modules;
  std::vector<std::unique_ptr<Session>> sessions;
  std::vector<std::vector<uint8_t>> baselines;  // each session's state after a few frames

  SlotSessions() {
    modules = create_game_modules();
    modules.push_back(create_rom_module(state_fixture::rom(), "fixture.bin"));
    for (const std::unique_ptr<GameModule>& module : modules) {
      std::vector<uint8_t> rom = state_fixture::rom();
      if (module->rom_size() > rom.size()) rom.resize(module->rom_size(), 0xFF);
      forge_crc32(rom, rom.size() - 4, module->rom_crc());
      auto session = std::make_unique<Session>();
      session->set_output_rate(48000.0);
      session->apply_settings(Settings{});
      if (!session->load(module.get(), rom)) continue;
      for (int frame = 0; frame < 3; ++frame) session->run_frame(0, 0);
      baselines.push_back(session->save_state("a1.0000002a"));
      sessions.push_back(std::move(session));
    }
  }
};
