// Stand-in until the PSG lands: silence.
#include "console/sound/psg.h"

#include <cstring>

Psg::Psg() { reset_psg(); }
void Psg::reset_psg() {}
void Psg::write(uint8_t) {}
void Psg::render(int samples, double, double, int32_t* out) { std::memset(out, 0, sizeof(int32_t) * samples); }
