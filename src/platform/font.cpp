/*
 * Finds installed fonts through fontconfig and opens them as FreeType faces that report vertical
 * metrics and render single glyphs as one coverage byte per pixel. A lookup builds a pattern for
 * an upright, scalable face at a weight and lets fontconfig pick its best match. The match counts
 * only when one of its family names equals the request. Open faces share one FreeType library
 * through a weak pointer. Each face remembers the pixel size last set, and render sets the size
 * itself, so callers never size a face first.
 */
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

// One FreeType instance shared by every open face; each face keeps it alive,
// so the order in which faces and statics die does not matter.
struct Library {
  FT_Library ft = nullptr;
  ~Library() {
    if (ft != nullptr) FT_Done_FreeType(ft);
  }
};

// Hands out the live library while any face holds it. When the last face goes, the weak pointer
// expires and the library is freed, and the next call starts a fresh one. A failed init returns
// nullptr without storing anything, so a later call tries again.
std::shared_ptr<Library> shared_library() {
  static std::weak_ptr<Library> current;
  std::shared_ptr<Library> library = current.lock();
  if (library != nullptr) return library;
  library = std::make_shared<Library>();
  if (FT_Init_FreeType(&library->ft) != 0) return nullptr;
  current = library;
  return library;
}

// Case-blind ASCII comparison with lengths checked first: "dejavu sans" matches "DejaVu Sans", and
// "DejaVu" does not.
bool same_name(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The match fontconfig would pick, and whether one of its family names is the
// one asked for (a match under another name is only fontconfig's substitute).
std::optional<FontFile> match_family(const std::string& family, int weight) {
  if (FcInit() == FcFalse) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // FcWeightFromOpenType converts the 100 to 900 OpenType scale into fontconfig's own weight
  // units.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Config and default substitutions fill in the pattern before FcFontMatch; the family-name test
  // below is what rejects a substituted family.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<FontFile> found;
  bool named = false;
  FcChar8* name = nullptr;
  // A match may list several family names, and any one equal to the request counts.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (same_name(family, reinterpret_cast<const char*>(name))) named = true;
  }
  FcChar8* file = nullptr;
  int index = 0;
  if (named && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    found = FontFile{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

std::optional<FontFile> find_font_family(const std::string& family, int weight) {
  if (family.empty()) return std::nullopt;
  return match_family(family, weight);
}

std::optional<FontFile> fallback_font(int weight) {
  if (std::optional<FontFile> found = match_family("DejaVu Sans", weight)) return found;
  // Weights from 600 up take the bold file: 700 picks DejaVuSans-Bold.ttf, and 500 picks the
  // regular one.
  const char* path = weight >= 600 ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                   : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::error_code error;
  // The error_code overload reports a path that cannot be checked as not found instead of
  // throwing.
  if (std::filesystem::is_regular_file(path, error)) return FontFile{path, 0};
  return std::nullopt;
}

struct FontFace::Handle {
  std::shared_ptr<Library> library;
  FT_Face face = nullptr;
  mutable int size = 0;  // pixel size last set on the face
  ~Handle() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

FontFace::FontFace(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {
  if (handle_->face->family_name != nullptr) family_ = handle_->face->family_name;
}

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::open(const FontFile& file) {
  auto handle = std::make_unique<Handle>();
  handle->library = shared_library();
  if (handle->library == nullptr) return nullptr;
  // Resetting face keeps the Handle destructor from calling FT_Done_Face on a face that was never
  // opened.
  if (FT_New_Face(handle->library->ft, file.path.c_str(), file.index, &handle->face) != 0) {
    handle->face = nullptr;
    return nullptr;
  }
  // Bitmap-only faces have no design metrics to scale and cannot be sized freely.
  if (!FT_IS_SCALABLE(handle->face) || handle->face->units_per_EM == 0) return nullptr;
  FT_Select_Charmap(handle->face, FT_ENCODING_UNICODE);
  return std::unique_ptr<FontFace>(new FontFace(std::move(handle)));
}

uint32_t FontFace::glyph_index(char32_t code_point) const {
  return FT_Get_Char_Index(handle_->face, FT_ULong(code_point));
}

FontMetrics FontFace::metrics(int pixel_size) const {
  const FT_Face face = handle_->face;
  // Converts design units to pixels: at 16 px on a 2048-unit em the factor is 0.0078125, so an
  // ascender of 1901 units becomes about 14.85 px.
  const float to_pixels = float(pixel_size) / float(face->units_per_EM);
  FontMetrics metrics;
  metrics.ascent = float(face->ascender) * to_pixels;
  metrics.descent = float(-face->descender) * to_pixels;
  // The descender is negative, so ascender minus descender is the full glyph extent. A line height
  // above that leaves a gap; one below it counts as no gap.
  const int gap = face->height - (face->ascender - face->descender);
  metrics.line_gap = float(gap > 0 ? gap : 0) * to_pixels;
  return metrics;
}

bool FontFace::set_size(int pixel_size) const {
  if (pixel_size <= 0) return false;
  // The face holds one size at a time, so an unchanged size skips the FreeType call, and size is
  // mutable so const render can update it. The size is recorded only on success, so a failed size
  // is tried again next time.
  if (handle_->size == pixel_size) return true;
  if (FT_Set_Pixel_Sizes(handle_->face, 0, FT_UInt(pixel_size)) != 0) return false;
  handle_->size = pixel_size;
  return true;
}

bool FontFace::render(uint32_t glyph_index, int pixel_size, GlyphBitmap* out) const {
  if (out == nullptr || !set_size(pixel_size)) return false;
  const FT_Face face = handle_->face;
  // Light hinting snaps outlines vertically only, so widths and advances keep
  // their design proportions (the advance is the unhinted one anyway).
  if (FT_Load_Glyph(face, glyph_index, FT_LOAD_TARGET_LIGHT) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  *out = GlyphBitmap{};
  // linearHoriAdvance is 16.16 fixed point, so 0x00090000 gives 9.0 px.
  out->advance = float(slot->linearHoriAdvance) / 65536.0f;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
    return false;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.width == 0 || bitmap.rows == 0) return true;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  out->width = int(bitmap.width);
  out->height = int(bitmap.rows);
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->coverage.assign(size_t(out->width) * size_t(out->height), 0);
  for (int y = 0; y < out->height; ++y) {
    // Rows are pitch bytes apart, which can be more than width because of padding.
    const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
    uint8_t* dst = &out->coverage[size_t(y) * size_t(out->width)];
    for (int x = 0; x < out->width; ++x) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        dst[x] = row[x];
      } else {
        // One bit per pixel, high bit first: x = 10 reads byte 1, bit 5, and a set bit becomes
        // full coverage 255.
        dst[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      }
    }
  }
  return true;
}

}  // namespace platform
