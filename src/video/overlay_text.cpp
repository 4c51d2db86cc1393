// The text side of the overlay: atlas upkeep, drawing and measuring.
#include <algorithm>

#include "video/overlay.h"
#include "video/renderer.h"

// text_ is emptied even when loading fails, and the dirty flag makes the next ensure_text rebuild
// it from the faces that were loaded.
bool Overlay::init_text(const std::filesystem::path& program_folder) {
  const bool ok = faces_.load(program_folder);
  text_ = TextData{};
  renderer_.layout_dirty = true;
  return ok;
}

void Overlay::set_menu_style(int menu_style) {
  if (menu_style == menu_style_) return;
  menu_style_ = menu_style;
  renderer_.layout_dirty = true;
}

// Every text call comes through here, so the atlas is rebuilt lazily. That happens only when the
// layout is dirty, the window's layout side has changed or the menu style differs from the one it
// was built for.
void Overlay::ensure_text() {
  if (!faces_.loaded()) return;
  const int side = text_layout_side(renderer_.width(), renderer_.height());
  if (!renderer_.layout_dirty && text_.layout_side == side && text_.menu_style == menu_style_) return;
  // Before the GL objects exist there is no texture limit to ask for, so 8192 caps the atlas
  // instead.
  const int max_side = gpu_.ready() ? gpu_.max_texture_side() : 8192;
  text_ = build_text_data(faces_, renderer_.width(), renderer_.height(), menu_style_, max_side);
  if (gpu_.ready()) gpu_.upload_atlas(text_.atlas, text_.atlas_width, text_.atlas_height);
  renderer_.layout_dirty = false;
}

const TextData& Overlay::text_data() {
  ensure_text();
  return text_;
}

void Overlay::text(int style, float x, float y, std::string_view utf8, uint32_t colour, int align,
                   float scale) {
  // !(scale > 0) also rejects a NaN scale. Drawing needs an open frame, but measuring below does
  // not.
  if (!renderer_.frame_open() || style < 0 || style >= kTextStyleCount || !(scale > 0)) return;
  ensure_text();
  if (text_.empty()) return;
  // placed_ is a buffer reused across calls. Each call clears it, so only this string's glyphs
  // become quads.
  placed_.clear();
  layout_text(text_.styles[size_t(style)], x, y, utf8, align, scale, placed_);
  for (const PlacedGlyph& p : placed_) {
    quad(p.x0, p.y0, p.x1, p.y1, colour, colour, p.glyph->u0, p.glyph->v0, p.glyph->u1, p.glyph->v1, nullptr,
         kModeGlyph);
  }
}

// This returns 0 for a bad style or scale, and also when no faces are loaded.
float Overlay::text_width(int style, std::string_view utf8, float scale) {
  if (style < 0 || style >= kTextStyleCount || !(scale > 0)) return 0;
  ensure_text();
  if (text_.empty()) return 0;
  return measure_text(text_.styles[size_t(style)], utf8, scale);
}

float Overlay::line_height(int style, float scale) {
  if (style < 0 || style >= kTextStyleCount || !(scale > 0)) return 0;
  ensure_text();
  if (text_.empty()) return 0;
  return float(text_.styles[size_t(style)].line_height) * scale;
}
