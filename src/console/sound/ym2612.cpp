// Stand-in until the FM synthesiser lands: silence.
#include "console/sound/ym2612.h"

#include <cstring>

Ym2612::Ym2612() { reset_ym(); }
void Ym2612::reset_ym() {}
void Ym2612::write_port(int, uint8_t) {}
void Ym2612::write_register(int, uint8_t) {}
uint8_t Ym2612::read_status() const { return 0; }
void Ym2612::render(int samples, int32_t* out) { std::memset(out, 0, sizeof(int32_t) * 2 * samples); }
