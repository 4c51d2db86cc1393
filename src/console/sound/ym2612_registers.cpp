// Register file, ports, status and the two timers.
#include <cstring>

#include "console/sound/ym2612.h"
#include "console/sound/ym2612_envelope.h"

namespace {

constexpr int kChannel3 = 2;
// read_status reports bit 7 for as long as this count stays positive after a data write.
constexpr int kBusyAfterWrite = 32;
// 0x28 key bits 4-7 name operators 1, 2, 3, 4; their record slots.
constexpr int kSlotForKeyBit[4] = {0, 2, 1, 3};

// Only the bit pattern 10 in bits 6-7 counts as CSM; 11 gives per-operator frequencies without the
// timer key-on.
bool csm_mode(uint8_t reg27) { return (reg27 & 0xC0) == 0x80; }

}  // namespace

Ym2612::Ym2612() { reset_ym(); }

void Ym2612::reset_ym() {
  // Zeroes the whole record, then sets the fields whose reset value is not zero: both outputs on,
  // every operator silent and off, all six channels dirty so their increments are recomputed, and
  // am_value at 126 as with the LFO disabled.
  std::memset(&state_, 0, sizeof(state_));
  for (YmChannel& channel : state_.channels) {
    channel.left = 1;
    channel.right = 1;
    for (YmOperator& op : channel.ops) {
      op.attenuation = 1023;
      op.env_state = kEnvOff;
    }
  }
  state_.g.dirty_channels = 0x3F;
  state_.g.am_value = 126;
  latched_register_ = 0;
  voices_valid_ = false;
}

void Ym2612::write_port(int port, uint8_t value) {
  // Ports 0 and 2 latch an address in part 0 or in part 1 (bit 8 set). Ports 1 and 3 write data to
  // the latched address, which stays latched, so repeated data writes such as DAC samples go to
  // the same register.
  switch (port & 3) {
    case 0:
      latched_register_ = value;
      break;
    case 2:
      latched_register_ = 0x100 | value;
      break;
    default:
      write_register(latched_register_, value);
      state_.g.busy = kBusyAfterWrite;
      break;
  }
}

uint8_t Ym2612::read_status() const {
  return static_cast<uint8_t>((state_.g.busy > 0 ? 0x80 : 0) | (state_.g.timer_flags & 3));
}

void Ym2612::write_register(int reg, uint8_t value) {
  reg &= 0x1FF;
  YmGlobals& g = state_.g;
  int part = reg >> 8;
  int low = reg & 0xFF;
  // The timers and the DAC value feed no voice; a stream of DAC samples
  // keeps the voices.
  bool voice_register = !(low >= 0x24 && low <= 0x26) && low != 0x2A;
  if (voice_register) voices_valid_ = false;
  if (low < 0x30) {
    // Registers below 0x30 exist only in part 0; part 1 writes to them are dropped.
    if (part != 0) return;
    switch (low) {
      case 0x22:
        g.lfo_enable = (value >> 3) & 1;
        g.lfo_rate = value & 7;
        // Disabling the LFO returns its position, tremolo and vibrato values to their reset state.
        if (!g.lfo_enable) {
          g.lfo_counter = 0;
          g.lfo_step = 0;
          g.am_value = 126;
          g.pm_step = 0;
        }
        break;
      case 0x24:
        // The 10-bit period takes bits 2-9 from 0x24 and bits 0-1 from 0x25; for example 0xFF and
        // 3 give 1023.
        g.timer_a_period = static_cast<uint16_t>((g.timer_a_period & 3) | value << 2);
        break;
      case 0x25:
        g.timer_a_period = static_cast<uint16_t>((g.timer_a_period & 0x3FC) | (value & 3));
        break;
      case 0x26:
        g.timer_b_period = value;
        break;
      case 0x27:
        write_mode_register(value);
        break;
      case 0x28:
        write_key_register(value);
        break;
      case 0x2A:
        // Centres the unsigned byte and scales it: 0x80 gives 0, 0xFF gives 8128 and 0x00 gives
        // -8192.
        g.dac_value = (static_cast<int>(value) - 128) * 64;
        break;
      case 0x2B:
        g.dac_enable = value >> 7;
        break;
      default:
        break;
    }
    return;
  }
  // Each part has only three channels, so channel field 3 is ignored.
  if ((low & 3) == 3) return;
  // For example, low byte 0x42 in part 1 addresses channel 2 + 3 = 5.
  int channel_index = (low & 3) + 3 * part;
  if (low < 0xA0) {
    // Register bits 2-3 pick the record slot directly, so the register order of operators matches
    // the slot order 1, 3, 2, 4.
    int slot = (low >> 2) & 3;
    write_operator_register(state_.channels[channel_index], channel_index, slot, low & 0xF0, value);
    return;
  }
  write_channel_register(low, channel_index, value);
}

void Ym2612::write_operator_register(YmChannel& channel, int channel_index, int slot, int reg,
                                     uint8_t value) {
  YmOperator& op = channel.ops[slot];
  switch (reg) {
    case 0x30:
      op.detune = (value >> 4) & 7;
      op.multiple = value & 15;
      break;
    case 0x40:
      op.total_level = value & 0x7F;
      break;
    case 0x50:
      op.rate_scaling = value >> 6;
      op.attack_rate = value & 31;
      break;
    case 0x60:
      op.am_enable = value >> 7;
      op.decay_rate = value & 31;
      break;
    case 0x70:
      op.sustain_rate = value & 31;
      break;
    case 0x80:
      op.sustain_level = value >> 4;
      op.release_rate = value & 15;
      break;
    case 0x90:
      op.ssg_mode = value & 15;
      break;
    default:
      return;
  }
  // Any handled operator write marks the channel so that its increments and key codes are rebuilt.
  state_.g.dirty_channels |= static_cast<uint8_t>(1 << channel_index);
}

void Ym2612::write_channel_register(int reg, int channel_index, uint8_t value) {
  YmGlobals& g = state_.g;
  YmChannel& channel = state_.channels[channel_index];
  bool part1 = channel_index < 3;
  int index = reg & 3;
  switch (reg & 0xFC) {
    case 0xA0:
      // The upper frequency bits and the block come from the latch shared by all channels, so 0xA4
      // must be written before 0xA0. For example, latch 0x22 and value 0x69 give fnum 0x269 and
      // block 4.
      channel.fnum = static_cast<uint16_t>(((g.fnum_latch << 8) & 0x700) | value);
      channel.block = (g.fnum_latch >> 3) & 7;
      break;
    case 0xA4:
      g.fnum_latch = value & 0x3F;
      // A latch write alone changes no frequency, so no dirty bit is set.
      return;
    case 0xA8:
      // 0xA8-0xAA exist only in part 0 and always mark channel 3.
      if (!part1) return;
      g.ch3_fnum[index] = static_cast<uint16_t>(((g.ch3_fnum_latch << 8) & 0x700) | value);
      g.ch3_block[index] = (g.ch3_fnum_latch >> 3) & 7;
      channel_index = kChannel3;
      break;
    case 0xAC:
      if (part1) g.ch3_fnum_latch = value & 0x3F;
      return;
    case 0xB0:
      channel.algorithm = value & 7;
      channel.feedback = (value >> 3) & 7;
      break;
    case 0xB4:
      channel.left = value >> 7;
      channel.right = (value >> 6) & 1;
      channel.am_sensitivity = (value >> 4) & 3;
      channel.pm_sensitivity = value & 7;
      break;
    default:
      return;
  }
  g.dirty_channels |= static_cast<uint8_t>(1 << channel_index);
}

void Ym2612::write_mode_register(uint8_t value) {
  YmGlobals& g = state_.g;
  uint8_t old = g.reg27;
  // A change of the top two bits moves channel 3's frequency source. Leaving CSM releases the
  // operators the timer keyed on that the key register does not hold.
  if ((old ^ value) & 0xC0) {
    g.dirty_channels |= 1 << kChannel3;
    if (!csm_mode(value) && g.csm_key_on) {
      for (YmOperator& op : state_.channels[kChannel3].ops) {
        if (!op.key_on) ym_key_off(op);
      }
      g.csm_key_on = 0;
    }
  }
  // The counter loads only on an off-to-on edge of the enable bit, so rewriting an enabled timer
  // keeps it counting.
  if ((value & 1) && !(old & 1)) g.timer_a_counter = g.timer_a_period & 0x3FF;
  if ((value & 2) && !(old & 2)) g.timer_b_counter = g.timer_b_period;
  if (value & 0x10) g.timer_flags &= ~1;
  if (value & 0x20) g.timer_flags &= ~2;
  g.reg27 = value;
}

void Ym2612::write_key_register(uint8_t value) {
  int low = value & 3;
  // Channel field 3 is ignored; bit 2 selects the upper three channels.
  if (low == 3) return;
  int channel_index = low + ((value & 4) ? 3 : 0);
  YmChannel& channel = state_.channels[channel_index];
  // While CSM holds channel 3, a register key-off only clears key_on, and the release happens when
  // CSM lets go.
  bool held_by_csm = channel_index == kChannel3 && state_.g.csm_key_on;
  for (int bit = 0; bit < 4; ++bit) {
    YmOperator& op = channel.ops[kSlotForKeyBit[bit]];
    bool on = (value >> (4 + bit)) & 1;
    // Only changes act, so a key-on bit that is already set does not restart the attack.
    if (on && !op.key_on) {
      op.key_on = 1;
      ym_key_on(op);
    } else if (!on && op.key_on) {
      op.key_on = 0;
      if (!held_by_csm) ym_key_off(op);
    }
  }
}

void Ym2612::run_timers() {
  YmGlobals& g = state_.g;
  bool overflow = false;
  // Counts up once per call and reloads from the period after passing 1023; period 1000, for
  // example, overflows every 24 calls.
  if (g.reg27 & 1) {
    int counter = g.timer_a_counter + 1;
    if (counter > 1023) {
      counter = g.timer_a_period & 0x3FF;
      overflow = true;
      if (g.reg27 & 4) g.timer_flags |= 1;
    }
    g.timer_a_counter = static_cast<uint16_t>(counter);
  }
  YmChannel& ch3 = state_.channels[kChannel3];
  // Each overflow in CSM keys on every channel 3 operator not held by the key register. The next
  // call without an overflow keys them off again, so a CSM key-on lasts one sample.
  if (overflow && csm_mode(g.reg27)) {
    // The key-on ends any silence of channel 3; a parked channel first
    // catches up to the end of this sample.
    if ((parked_channels_ >> kChannel3) & 1) unpark(kChannel3, position_ + 1);
    quiet_channels_ &= static_cast<uint8_t>(~(1 << kChannel3));
    for (YmOperator& op : ch3.ops) {
      if (!op.key_on) ym_key_on(op);
    }
    g.csm_key_on = 1;
  } else if (g.csm_key_on) {
    for (YmOperator& op : ch3.ops) {
      if (!op.key_on) ym_key_off(op);
    }
    g.csm_key_on = 0;
  }

  // Timer B counts once every 16 calls; for example, period 200 overflows every 56 * 16 = 896
  // calls.
  g.timer_b_prescaler = (g.timer_b_prescaler + 1) & 15;
  if (g.timer_b_prescaler == 0 && (g.reg27 & 2)) {
    int counter = g.timer_b_counter + 1;
    if (counter > 255) {
      counter = g.timer_b_period;
      if (g.reg27 & 8) g.timer_flags |= 2;
    }
    g.timer_b_counter = static_cast<uint16_t>(counter);
  }
}

// run_timers for `samples` samples at once, outside CSM mode: the counters
// move in closed form and the flags are set if any overflow fell inside.
void Ym2612::advance_timers(int samples) {
  YmGlobals& g = state_.g;
  const auto n = static_cast<uint32_t>(samples);
  if (g.reg27 & 1) {
    uint32_t counter = g.timer_a_counter;
    uint32_t period = g.timer_a_period & 0x3FF;
    // Calls until the first overflow: counter 1000 needs 24, and a counter of 1023 or above needs
    // 1.
    uint32_t first = counter >= 1023 ? 1 : 1024 - counter;
    if (n < first) {
      counter += n;
    } else {
      // After the first overflow the counter cycles with length 1024 - period. For example,
      // counter 1000, period 1000 and 30 calls give 1000 + 6 % 24 = 1006, the same result as 30
      // calls of run_timers.
      counter = period + (n - first) % (1024 - period);
      if (g.reg27 & 4) g.timer_flags |= 1;
    }
    g.timer_a_counter = static_cast<uint16_t>(counter);
  }
  // As in run_timers, the prescaler moves even while timer B is disabled. For example, prescaler
  // 10 plus 20 calls gives 30, which is one tick and leaves 14.
  uint32_t prescaled = (g.timer_b_prescaler & 15u) + n;
  g.timer_b_prescaler = static_cast<uint8_t>(prescaled & 15);
  uint32_t ticks = prescaled >> 4;
  if (ticks != 0 && (g.reg27 & 2)) {
    uint32_t counter = g.timer_b_counter;
    uint32_t period = g.timer_b_period;
    uint32_t first = counter >= 255 ? 1 : 256 - counter;
    if (ticks < first) {
      counter += ticks;
    } else {
      counter = period + (ticks - first) % (256 - period);
      if (g.reg27 & 8) g.timer_flags |= 2;
    }
    g.timer_b_counter = static_cast<uint16_t>(counter);
  }
}
