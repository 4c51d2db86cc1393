#pragma once
// The faces behind the four text styles and the glyph atlas built from them.
// Faces are opened once; the atlas is built again whenever the output's
// layout side or the menu style changes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/font.h"
#include "video/text_layout.h"

// File name of the display font looked for in the program's folder.
inline constexpr const char* kDisplayFontFile = "LuckiestGuy-Regular.ttf";

// Menu style whose titles use the display font.
inline constexpr int kMenuStyleTheatre = 0;

class TextFaces {
 public:
  // Opens the chains for both weights: the installed families of the usual
  // chain, always closed by DejaVu Sans; and the display font when its file
  // is in `program_folder`. False when no face at all could be opened.
  bool load(const std::filesystem::path& program_folder);
  bool loaded() const { return !regular_.empty() && !bold_.empty(); }
  bool has_display_font() const { return display_ != nullptr; }

  // The faces a style looks glyphs up in, in order.
  std::vector<const platform::FontFace*> chain(int style, int menu_style) const;
  const platform::FontFace* display_face() const { return display_.get(); }

 private:
  std::vector<std::unique_ptr<platform::FontFace>> regular_;
  std::vector<std::unique_ptr<platform::FontFace>> bold_;
  std::unique_ptr<platform::FontFace> display_;
};

struct TextData {
  std::array<StyleGlyphs, kTextStyleCount> styles;
  std::vector<uint8_t> atlas;  // one coverage byte per texel, top row first
  int atlas_width = 0;
  int atlas_height = 0;
  int layout_side = -1;  // what the sizes were computed for
  int menu_style = -1;
  bool empty() const { return atlas.empty(); }
};

// Renders the glyph set for every style at the sizes of a `width` x `height`
// output and packs all bitmaps into one atlas no side of which exceeds
// `max_side`. Empty when the faces are not loaded.
TextData build_text_data(const TextFaces& faces, int width, int height, int menu_style, int max_side);
