// The 68000's memory map outside the page tables: cartridge writes, the Z80
// area, I/O ports, Z80 control and the VDP window.
#include <algorithm>

#include "console/megadrive.h"

namespace {

// Matches 0xC00000-0xC0FFFF and its mirrors at 0xC80000, 0xD00000 and 0xD80000: the mask keeps
// bits 16-18 and 21-23, so bits 19 and 20 may take any value.
bool in_vdp_window(uint32_t address) { return (address & 0xE70000) == 0xC00000; }
// Callers pass the address already reduced to its low 15 bits; the four odd offsets reach the PSG.
bool is_psg_port(uint32_t low15) {
  return low15 == 0x7F11 || low15 == 0x7F13 || low15 == 0x7F15 || low15 == 0x7F17;
}

}  // namespace

// Builds the byte a pad port reads from the held buttons (inverted, so a pressed button reads 0),
// the six-button TH edge count and the port's data and control registers.
uint8_t MegaDrive::pad_read(int port) {
  const uint8_t control = io_control[port];
  const uint8_t data = io_data[port];
  const uint16_t held = pads[port];
  const uint8_t p = uint8_t(~held);
  int count = 0;
  if (six_button[port]) {
    // A count whose timeout line has been reached is dropped here as well as at the frame's end,
    // so reads within a frame see the lapse on time.
    if (pad_th_count[port] && current_line >= pad_th_timeout[port]) pad_th_count[port] = 0;
    count = pad_th_count[port];
  }
  uint8_t pin;
  // TH counts as low only when the console drives it as an output with data bit 6 clear; an
  // undriven TH falls to the high branches.
  if ((control & 0x40) && !(data & 0x40)) {
    if (count == 2) {
      // Third TH low of a six-button pad: Start, A and four zero bits, which
      // is how games tell it from a three-button pad.
      pin = uint8_t((p >> 2) & 0x30);
    } else if (count == 3) {
      // With count 3 and TH low, the low four bits all read 1.
      pin = uint8_t(((p >> 2) & 0x30) | 0x0F);
    } else {
      // TH driven low: Up, Down, A, Start; bits 2 and 3 read 0.
      pin = uint8_t((p & 0x03) | ((p >> 2) & 0x30));
    }
  } else if (count == 3) {
    // Fourth TH high: C, B, Mode, X, Y, Z.
    const uint8_t extra = uint8_t(~held >> 8);
    // Moves the upper buttons into the low nibble: Z to bit 0, Y to bit 1, X to bit 2 and Mode to
    // bit 3, while B and C stay in bits 4 and 5.
    pin = uint8_t((p & 0x30) | ((extra >> 2) & 0x01) | (extra & 0x02) | ((extra << 2) & 0x04) |
                  ((extra >> 0) & 0x08) | 0x40);
  } else {
    // Plain TH high: Up, Down, Left, Right, B and C in bits 0-5; Start, in bit 7 of p, is masked
    // off below.
    pin = uint8_t(p | 0x40);
  }
  // Bits set in the control register read back what the console wrote and the rest come from the
  // pad; bit 7 follows the data register. Example: control 0x40, data 0x00 reads TH (bit 6) as 0
  // and bits 0-5 from the pad.
  return uint8_t((((control & data) | (pin & ~control)) & 0x7F) | (data & 0x80));
}

// Stores both registers and, for a six-button pad, counts an edge only when TH goes from low to
// high; the count wraps from 3 to 0, and each edge restarts a 24-line timeout in this frame's line
// numbering, which run_frame shifts down by the frame's lines.
void MegaDrive::pad_write(int port, uint8_t data, uint8_t control) {
  // TH reads high when the console does not drive it (pulled up).
  auto th = [](uint8_t d, uint8_t c) { return (c & 0x40) ? (d & 0x40) != 0 : true; };
  const bool was_high = th(io_data[port], io_control[port]);
  io_data[port] = data;
  io_control[port] = control;
  if (!six_button[port] || was_high || !th(data, control)) return;
  if (pad_th_count[port] && current_line >= pad_th_timeout[port]) pad_th_count[port] = 0;
  pad_th_count[port] = uint8_t((pad_th_count[port] + 1) & 3);
  pad_th_timeout[port] = current_line + kSixButtonTimeoutLines;
}

// Decodes by the low five bits; the word read forces the odd byte, so both widths see the same
// register, and even offsets read 0.
uint8_t MegaDrive::io_read(unsigned reg) {
  switch (reg & 0x1F) {
    // Bit 7 is set for overseas and bit 6 for PAL; bit 5 reads 1 either way.
    case 0x01: return uint8_t((overseas ? 0x80 : 0) | (pal ? 0x60 : 0x20));
    case 0x03: return pad_read(0);
    case 0x05: return pad_read(1);
    case 0x07: return io_data[2];
    case 0x09: return io_control[0];
    case 0x0B: return io_control[1];
    case 0x0D: return io_control[2];
    case 0x0F:
    case 0x15:
    case 0x1B: return 0xFF;
    default: return 0;
  }
}

// Bit 0 clear holds the Z80 in reset. Only the step into reset from running clears the Z80
// registers and ym, after rendering audio up to now so earlier samples keep the old sound.
void MegaDrive::write_z80_reset_line(uint8_t value) {
  const bool hold = (value & 1) == 0;
  if (hold && !z80_reset) {
    z80.reset_registers();
    audio_until(now());
    ym.reset_ym();
  }
  z80_reset = hold ? 1 : 0;
}

// Cartridge RAM is checked before the ROM so it hides the ROM where it shows through; masking
// mirrors the ROM, which works because load_rom pads it to a power of two.
uint8_t MegaDrive::bus_read8(uint32_t address) {
  address &= 0xFFFFFF;
  if (address < 0x400000) {
    if (cart_ram.covers(address)) return cart_ram.read8(address);
    return rom.empty() ? 0xFF : rom[address & (rom.size() - 1)];
  }
  if (address >= 0xE00000) return ram[address & 0xFFFF];
  if (address >= 0xA00000 && address <= 0xA0FFFF) {
    if (hardware_timing() && !hardware_z80_area_access()) return open_bus8(address);
    // With bit 14 clear the 8 KiB Z80 RAM repeats across the window: 0xA02000 and 0xA08000 both
    // read z80_ram[0].
    if (!(address & 0x4000)) return z80_ram[address & 0x1FFF];
    const uint32_t low15 = address & 0x7FFF;
    if (low15 >= 0x4000 && low15 < 0x6000) {
      // Audio is rendered up to the access time so ym has advanced to that moment before its
      // status is read.
      audio_until(now());
      return ym.read_status();
    }
    return 0xFF;
  }
  if (address >= 0xA10000 && address <= 0xA1001F) return io_read(address & 0x1F);
  // In the hardware timing 0xA11100-0xA112FF is decoded separately; otherwise the even byte reads
  // 0 while the bus is requested and 1 when not, and the odd byte reads 0.
  if (hardware_timing() && address >= 0xA11100 && address <= 0xA112FF) return hardware_z80_control_read8(address);
  if (address >= 0xA11100 && address <= 0xA111FF) {
    if (address & 1) return 0;
    return z80_bus_request ? 0 : 1;
  }
  if (in_vdp_window(address)) {
    const uint32_t port = address & 0x1F;
    if (port >= 0x10) return 0xFF;
    // Ports 0x00-0x0F read through the word access and pick the addressed half; higher ports read
    // 0xFF.
    const uint16_t word = bus_read16(address & ~1u);
    return (address & 1) ? uint8_t(word) : uint8_t(word >> 8);
  }
  return 0xFF;
}

uint16_t MegaDrive::bus_read16(uint32_t address) {
  address &= 0xFFFFFE;
  // Fast path: the VDP ports are what games read most often off the page
  // tables (status polling). The window overlaps nothing below.
  if (in_vdp_window(address)) {
    const uint32_t port = address & 0x1E;
    // Stamps the VDP with the accessing processor's time inside the running slice, so the status
    // and HV reads reflect the moment of the access.
    vdp.current_time = now();
    if (port < 0x04) return vdp.read_data();
    if (port < 0x08) return vdp.read_status();
    if (port < 0x10) return vdp.read_hv();
    return 0xFFFF;
  }
  if (address < 0x400000) {
    if (cart_ram.covers(address)) return uint16_t(cart_ram.read8(address) << 8 | cart_ram.read8(address | 1));
    if (rom.empty()) return 0xFFFF;
    const size_t offset = address & (rom.size() - 1);
    // The offset stays even and the ROM size is a power of two of at least 0x10000, so offset + 1
    // stays in bounds.
    return uint16_t(rom[offset] << 8 | rom[offset + 1]);
  }
  if (address >= 0xE00000) {
    const size_t offset = address & 0xFFFF;
    return uint16_t(ram[offset] << 8 | ram[offset + 1]);
  }
  if (address >= 0xA00000 && address <= 0xA0FFFF) {
    if (hardware_timing() && !hardware_z80_area_access()) return open_bus();
    if (!(address & 0x4000)) {
      const uint8_t byte = z80_ram[address & 0x1FFF];
      // An eight-bit location answers in both halves of the word.
      return uint16_t(byte << 8 | byte);
    }
    const uint32_t low15 = address & 0x7FFF;
    if (low15 >= 0x4000 && low15 < 0x6000) {
      audio_until(now());
      const uint8_t status = ym.read_status();
      return uint16_t(status << 8 | status);
    }
    return 0xFFFF;
  }
  if (address >= 0xA10000 && address <= 0xA1001F) {
    const uint8_t byte = io_read((address & 0x1F) | 1);
    return uint16_t(byte << 8 | byte);
  }
  if (hardware_timing() && address >= 0xA11100 && address <= 0xA112FF) return hardware_z80_control_read16(address);
  // The flag sits in bit 8, the even byte's bit 0, as in the byte read.
  if (address >= 0xA11100 && address <= 0xA111FF) return z80_bus_request ? 0 : 0x0100;
  return 0xFFFF;
}

void MegaDrive::bus_write8(uint32_t address, uint8_t value) {
  address &= 0xFFFFFF;
  if (address >= 0xE00000) {
    ram[address & 0xFFFF] = value;
    return;
  }
  if (address < 0x400000) {
    if (cart_ram.covers(address)) {
      cart_ram.write8(address, value);
      return;
    }
    // ROM writes reach only rom_write_hook, with size 1; with no hook they are dropped.
    if (rom_write_hook) rom_write_hook(*this, address, value, 1);
    return;
  }
  if (address >= 0xA00000 && address <= 0xA0FFFF) {
    if (hardware_timing() && !hardware_z80_area_access()) return;
    if (!(address & 0x4000)) {
      z80_ram[address & 0x1FFF] = value;
      return;
    }
    const uint32_t low15 = address & 0x7FFF;
    if (low15 >= 0x4000 && low15 < 0x6000) {
      audio_until(now());
      ym.write_port(int(address & 3), value);
    } else if (low15 >= 0x6000 && low15 < 0x6100) {
      // Each write shifts bit 0 of the value into bit 8 and older bits down, so nine writes build
      // the 9-bit bank from its low bit up; bank times 0x8000 is the 68000 address of the Z80's
      // window, e.g. bank 0x1C0 gives 0xE00000.
      z80_bank = uint16_t(((value << 8) | (z80_bank >> 1)) & 0x1FF);
    } else if (is_psg_port(low15)) {
      audio_until(now());
      psg.write(value);
    }
    return;
  }
  if (address >= 0xA10000 && address <= 0xA1001F) {
    switch (address & 0x1F) {
      // Data writes pass the current control and control writes the current data, so pad_write
      // sees TH change through either register.
      case 0x03: pad_write(0, value, io_control[0]); break;
      case 0x05: pad_write(1, value, io_control[1]); break;
      case 0x07: io_data[2] = value; break;
      case 0x09: pad_write(0, io_data[0], value); break;
      case 0x0B: pad_write(1, io_data[1], value); break;
      case 0x0D: io_control[2] = value; break;
      default: break;
    }
    return;
  }
  // Only the even byte answers; a byte write to 0xA11101 is ignored.
  if (address == 0xA11100) {
    z80_bus_request = value & 1;
    return;
  }
  if (address == 0xA11200) {
    write_z80_reset_line(value);
    return;
  }
  if (address == 0xA130F1) {
    // Only cartridges whose RAM hides ROM carry the register.
    if (cart_ram.present() && cart_ram.banked) {
      // Only the map and protect bits are kept, and the page tables are rebuilt because the
      // mapping decides which ROM pages are read through the bus.
      cart_ram.mapping = value & (CartRam::kMapBit | CartRam::kProtectBit);
      remap_cart_ram();
    }
    return;
  }
  if (in_vdp_window(address)) {
    const uint32_t port = address & 0x1F;
    if (port < 0x08) {
      // Ports 0x00-0x07 take the byte as a word carrying it in both halves; odd ports 0x11-0x17
      // reach the PSG and any other port drops the write.
      bus_write16(address & ~1u, uint16_t(value << 8 | value));
    } else if (port >= 0x11 && port <= 0x17 && (port & 1)) {
      audio_until(now());
      psg.write(value);
    }
  }
}

void MegaDrive::bus_write16(uint32_t address, uint16_t value) {
  address &= 0xFFFFFE;
  // Fast path: the VDP ports take most writes off the page tables (data
  // uploads, register and address set-up). The window overlaps nothing below.
  if (in_vdp_window(address)) {
    const uint32_t port = address & 0x1E;
    if (port < 0x08) {
      vdp.current_time = now();
      if (port < 0x04) {
        // In the hardware timing only the 68000's data-port writes, not those from a Z80 slice, go
        // through queue_data_write.
        if (hardware_timing() && !z80_slice_running) vdp.queue_data_write();
        vdp.write_data(value);
      } else {
        vdp.write_control(value);
      }
    } else if (port >= 0x10 && port <= 0x16) {
      audio_until(now());
      // A word write to ports 0x10-0x16 gives the PSG its low byte.
      psg.write(uint8_t(value));
    }
    return;
  }
  if (address >= 0xE00000) {
    const size_t offset = address & 0xFFFF;
    ram[offset] = uint8_t(value >> 8);
    ram[offset + 1] = uint8_t(value);
    return;
  }
  if (address < 0x400000) {
    if (cart_ram.covers(address)) {
      cart_ram.write8(address, uint8_t(value >> 8));
      cart_ram.write8(address | 1, uint8_t(value));
      return;
    }
    if (rom_write_hook) rom_write_hook(*this, address, value, 2);
    return;
  }
  if (address >= 0xA00000 && address <= 0xA0FFFF) {
    // The Z80 area is eight bits wide: a word write lands its high byte.
    bus_write8(address, uint8_t(value >> 8));
    return;
  }
  if (address >= 0xA10000 && address <= 0xA1001F) {
    // The low byte lands on the odd register, the one byte writes use.
    bus_write8(address | 1, uint8_t(value));
    return;
  }
  if (address == 0xA11100) {
    // A word write carries the request in bit 8, the even byte's bit 0.
    z80_bus_request = (value >> 8) & 1;
    return;
  }
  if (address == 0xA11200) {
    write_z80_reset_line(uint8_t(value >> 8));
    return;
  }
  // A word write to 0xA130F0 passes its low byte to the mapping register at 0xA130F1.
  if (address == 0xA130F0) bus_write8(0xA130F1, uint8_t(value));
}
