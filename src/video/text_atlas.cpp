/*
 * Opens the font chains and renders the glyph set into one coverage atlas. TextFaces::load opens a
 * regular and a bold chain of installed faces, plus an optional display face from the program
 * folder, and chain() picks which faces each style searches, in order. build_text_data renders
 * every glyph of every style through render_from_chain and records advances and offsets. It then
 * collects the visible bitmaps, hands their sizes to pack_glyph_atlas, and copies each bitmap into
 * its cell along with its texture coordinates. If load opened no faces, the build returns an empty
 * atlas.
 */
#include "video/text_atlas.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "video/text_atlas_pack.h"
#include "video/text_glyph_set.h"

namespace {

using platform::FontFace;
using platform::FontFile;

// Two entries are the same face only when both the file path and the collection index match, so
// two faces of one collection file stay distinct.
bool same_file(const FontFile& a, const FontFile& b) { return a.path == b.path && a.index == b.index; }

// The usual families at one weight: the interface family, its symbol
// companion, then the common sans families while fewer than three were
// found; DejaVu Sans closes the chain so that every glyph of the set exists.
std::vector<std::unique_ptr<FontFace>> open_chain(int weight) {
  std::vector<FontFile> files;
  // Skips missing families and any file already listed, so a family that resolves to the same file
  // as an earlier one is opened only once.
  auto add = [&](std::optional<FontFile> file) {
    if (!file) return;
    for (const FontFile& known : files) {
      if (same_file(known, *file)) return;
    }
    files.push_back(*file);
  };
  add(platform::find_font_family("Segoe UI", weight));
  add(platform::find_font_family("Segoe UI Symbol", 400));
  for (const char* family : {"Arial", "Tahoma"}) {
    // The count is checked before each lookup. When the interface family and its symbol companion
    // were both found, Arial brings the count to 3 and Tahoma is never looked up.
    if (files.size() < 3) add(platform::find_font_family(family, weight));
  }
  add(platform::fallback_font(weight));
  std::vector<std::unique_ptr<FontFace>> chain;
  for (const FontFile& file : files) {
    // A file that fails to open is dropped, so the chain can be shorter than the list or even
    // empty; an empty chain makes TextFaces::loaded false.
    if (std::unique_ptr<FontFace> face = FontFace::open(file)) chain.push_back(std::move(face));
  }
  return chain;
}

// A rendered bitmap waiting for its place in the atlas.
struct PendingBitmap {
  int style;
  int glyph;
  platform::GlyphBitmap bitmap;
};

// Looks `code_point` up along the chain and renders it from the first face
// that has it. False when no face has it.
bool render_from_chain(const std::vector<const FontFace*>& chain, const FontFace* display,
                       char32_t code_point, int size, platform::GlyphBitmap* out) {
  for (const FontFace* face : chain) {
    // Only the display face is searched with the capitalised code point; other faces see the code
    // point as given, and code points from U+0250 up are never changed.
    const char32_t look_up =
        face == display && code_point < 0x250 ? display_font_capital(code_point) : code_point;
    const uint32_t index = face->glyph_index(look_up);
    // Index 0 means the face lacks the character. A face whose render fails also passes the search
    // on to the next face.
    if (index != 0 && face->render(index, size, out)) return true;
  }
  return false;
}

}  // namespace

bool TextFaces::load(const std::filesystem::path& program_folder) {
  regular_ = open_chain(400);
  bold_ = open_chain(700);
  // The display face is reset before the lookup, so a folder without the file leaves no display
  // face from an earlier load.
  display_.reset();
  std::error_code error;
  const std::filesystem::path display_path = program_folder / kDisplayFontFile;
  // The error_code overload keeps a failing file-system check from throwing; such a failure counts
  // as no file.
  if (!program_folder.empty() && std::filesystem::is_regular_file(display_path, error)) {
    display_ = FontFace::open(FontFile{display_path.string(), 0});
  }
  return loaded();
}

std::vector<const FontFace*> TextFaces::chain(int style, int menu_style) const {
  std::vector<const FontFace*> faces;
  // The display face leads only for styles 2 and 3 under the theatre menu style. It goes ahead of
  // the bold chain that those styles' weight of 700 selects.
  if (display_ != nullptr && menu_style == kMenuStyleTheatre && style >= 2) faces.push_back(display_.get());
  for (const auto& face : text_style_weight(style) >= 700 ? bold_ : regular_) faces.push_back(face.get());
  return faces;
}

TextData build_text_data(const TextFaces& faces, int width, int height, int menu_style, int max_side) {
  TextData data;
  data.layout_side = text_layout_side(width, height);
  data.menu_style = menu_style;
  // Without faces, the layout side and menu style are still recorded, but no atlas is built and
  // empty() is true.
  if (!faces.loaded()) return data;
  std::vector<PendingBitmap> pending;
  for (int s = 0; s < kTextStyleCount; ++s) {
    StyleGlyphs& style = data.styles[size_t(s)];
    const std::vector<const FontFace*> chain = faces.chain(s, menu_style);
    style.pixel_size = text_pixel_size(s, width, height);
    // Metrics come from the first face of the chain, which is the display face where it leads.
    // Ascent and line height therefore follow that face even for glyphs that other faces render.
    const platform::FontMetrics metrics = chain.front()->metrics(style.pixel_size);
    style.ascent = int(std::lround(metrics.ascent));
    style.line_height = int(std::lround(metrics.ascent + metrics.descent + metrics.line_gap));
    for (char32_t code_point : atlas_glyph_set()) {
      platform::GlyphBitmap bitmap;
      // A character that no face has gets no record and stays unmapped, so find later falls back
      // to the "?" glyph for it.
      if (!render_from_chain(chain, faces.display_face(), code_point, style.pixel_size, &bitmap)) continue;
      const int index = int(style.glyphs.size());
      GlyphRecord record;
      record.advance = bitmap.advance;
      // A glyph without a bitmap, such as the space, keeps a zero-size record carrying only its
      // advance and is never packed.
      if (bitmap.width > 0 && bitmap.height > 0) {
        // The quad covers one empty texel around the bitmap, so linear
        // sampling fades its edges out instead of cutting them off.
        record.width = bitmap.width + 2;
        // Example: a 10x12 bitmap with left 1 and top 9 becomes a 12x14 quad with left 0 and top
        // 10.
        record.height = bitmap.height + 2;
        record.left = bitmap.left - 1;
        record.top = bitmap.top + 1;
        pending.push_back({s, index, std::move(bitmap)});
      }
      style.glyphs.push_back(record);
      style.assign(code_point, index);
      if (code_point == U'?') style.fallback = index;
    }
  }
  std::vector<BitmapSize> sizes;
  sizes.reserve(pending.size());
  // Sizes go to the packer unpadded. It adds its own 3-pixel cell padding, which covers the two
  // border texels the record counts.
  for (const PendingBitmap& p : pending) sizes.push_back({p.bitmap.width, p.bitmap.height});
  const AtlasPacking packing = pack_glyph_atlas(sizes, max_side);
  data.atlas_width = packing.width;
  data.atlas_height = packing.height;
  // The atlas is zero-filled, so each bitmap's border texels and all unused space carry no
  // coverage.
  data.atlas.assign(size_t(packing.width) * size_t(packing.height), 0);
  const float inv_w = 1.0f / float(packing.width);
  const float inv_h = 1.0f / float(packing.height);
  // pending and packing.cells share one order, so index i finds both the bitmap and its cell.
  for (size_t i = 0; i < pending.size(); ++i) {
    const PendingBitmap& p = pending[i];
    GlyphRecord& record = data.styles[size_t(p.style)].glyphs[size_t(p.glyph)];
    const AtlasCell cell = packing.cells[i];
    if (cell.x < 0) {
      record.width = record.height = 0;  // no room: the glyph only advances
      continue;
    }
    const int w = p.bitmap.width;
    const int h = p.bitmap.height;
    for (int y = 0; y < h; ++y) {
      // Each row is written one texel in from the cell's corner, inside the empty border that the
      // record's size already includes.
      std::memcpy(&data.atlas[size_t(cell.y + 1 + y) * size_t(packing.width) + size_t(cell.x + 1)],
                  &p.bitmap.coverage[size_t(y) * size_t(w)], size_t(w));
    }
    record.u0 = float(cell.x) * inv_w;
    record.v0 = float(cell.y) * inv_h;
    // The coordinates span the whole bordered quad. For example, a 10-pixel-wide bitmap at cell x
    // 0 in a 256-wide atlas gives u0 0 and u1 12/256.
    record.u1 = float(cell.x + w + 2) * inv_w;
    record.v1 = float(cell.y + h + 2) * inv_h;
  }
  return data;
}
