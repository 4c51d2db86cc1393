/*
 * Holds one GLSL source for every game-picture stage and builds each entry's text by putting a
 * version line and a define of the entry name in front. The preprocessor blocks in the source then
 * keep only that entry's main. The vertex entry emits a rectangle from the vertex index alone.
 * Each fragment entry maps its output pixel back to a source position, (pixel - g_origin) /
 * g_scale, and shades it by its filter before dimming and applying g_alpha.
 */
#include "video/shaders.h"

namespace {

// Indexed by ShaderEntry; the strings are also the macro names the source tests with #ifdef and
// defined, so each must match its block in kSource.
constexpr std::string_view kEntryNames[kEntryCount] = {
    "vs_game", "ps_nearest", "ps_sharp", "ps_bilinear", "ps_scanlines", "ps_crt",
};

// Positions are in output pixels with the origin at the top-left corner and
// pixel centres at .5 (hence origin_upper_left), so that the maths reads the
// same whether the picture lands in the framebuffer object or in a window.
constexpr std::string_view kSource = R"glsl(
// The game constants, set together from one 64-byte record on the CPU side.
uniform vec4 g_dst;     // left, top, right, bottom in normalised device coordinates
uniform vec2 g_src;     // source size in texels
uniform vec2 g_scale;   // output pixels per source texel
uniform vec2 g_origin;  // destination top-left in output pixels
uniform float g_alpha;
uniform float g_dim;
uniform vec2 g_off;

#ifdef vs_game
void main() {
  vec2 t = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(mix(g_dst.xy, g_dst.zw, t), 0.0, 1.0);
}
#else

layout(origin_upper_left) in vec4 gl_FragCoord;
uniform sampler2D g_tex;  // bound with the linear sampler
out vec4 o_colour;

vec2 src_pos(vec2 sv) { return (sv - g_origin) / g_scale; }

vec4 finish(vec3 c) { return vec4(clamp(c, 0.0, 1.0) * (1.0 - g_dim), g_alpha); }

vec3 fetch(vec2 p) {
  ivec2 last = textureSize(g_tex, 0) - 1;
  return texelFetch(g_tex, clamp(ivec2(floor(p)), ivec2(0), last), 0).rgb;
}

// Flat texel interiors with a linear blend one output pixel wide at each edge.
vec3 sharp(vec2 p, vec2 s) {
  vec2 fl = floor(p);
  vec2 cd = p - fl - 0.5;
  vec2 rr = 0.5 - 0.5 / s;
  vec2 f = (cd - clamp(cd, -rr, rr)) * s + 0.5;
  return textureLod(g_tex, (fl + f) / g_src, 0.0).rgb;
}

float covered_rows(float y, float gap) { return floor(y) * gap + max(fract(y) - (1.0 - gap), 0.0); }

vec3 crt_row(float x0, float fx, float row) {
  vec3 sum = vec3(0.0);
  float weights = 0.0;
  for (int k = -1; k <= 2; ++k) {
    float d = float(k) - fx;
    float w = exp(-3.2 * d * d);
    sum += w * pow(fetch(vec2(x0 + float(k) + 0.5, row)), vec3(2.2));
    weights += w;
  }
  return sum / weights;
}

void main() {
  vec2 sv = gl_FragCoord.xy;
  vec2 p = src_pos(sv);
#if defined(ps_nearest)
  o_colour = finish(fetch(p));
#elif defined(ps_sharp)
  o_colour = finish(sharp(p, max(g_scale, vec2(1.0))));
#elif defined(ps_bilinear)
  o_colour = finish(textureLod(g_tex, p / g_src, 0.0).rgb);
#elif defined(ps_scanlines)
  vec3 c = sharp(p, max(g_scale, vec2(1.0)));
  float sy = g_scale.y;
  if (sy >= 1.99) {
    // A dark gap of about a third of each line, in whole output rows.
    float gap = max(roundEven(sy * 0.35), 1.0) / sy;
    float y0 = (sv.y - 0.5 - g_origin.y) / sy;
    float cover = (covered_rows(y0 + 1.0 / sy, gap) - covered_rows(y0, gap)) * sy;
    c *= (1.0 - 0.35 * cover) * (1.0 + 0.15 * gap);
  }
  o_colour = finish(c);
#elif defined(ps_crt)
  float py = p.y - 0.5;
  float ly = floor(py);
  float fy = py - ly;
  float x0 = floor(p.x - 0.5);
  float fx = p.x - 0.5 - x0;
  vec3 a = crt_row(x0, fx, ly + 0.5);
  vec3 b = crt_row(x0, fx, ly + 1.5);
  vec3 wa = mix(vec3(0.22), vec3(0.32), sqrt(a));
  vec3 wb = mix(vec3(0.22), vec3(0.32), sqrt(b));
  vec3 ea = fy / wa;
  vec3 eb = (1.0 - fy) / wb;
  vec3 beam = a * exp(-0.5 * ea * ea) + b * exp(-0.5 * eb * eb);
  // Beams only once a source line covers enough output rows to show them.
  vec3 c = mix(mix(a, b, fy), beam * 1.3, clamp(g_scale.y - 1.5, 0.0, 1.0));
  vec3 grille = vec3(0.8);
  grille[int(uint(sv.x) % 3u)] = 1.0;
  c = clamp(c, 0.0, 1.0) * grille;
  o_colour = finish(pow(c, vec3(1.0 / 2.2)));
#endif
}
#endif
)glsl";

}  // namespace

std::string_view shader_entry_name(int entry) {
  // An out-of-range entry gets an empty view rather than an out-of-bounds read.
  return entry >= 0 && entry < kEntryCount ? kEntryNames[entry] : std::string_view();
}

// Only entry 0 is a vertex stage; its main turns gl_VertexID 0..3 into the corners (0,0), (1,0),
// (0,1), (1,1) of g_dst, the order a four-vertex triangle strip needs.
bool shader_entry_is_vertex(int entry) { return entry == kEntryVsGame; }

// A view of static storage, valid for the whole run of the program.
std::string_view shader_source() { return kSource; }

// For kEntryPsSharp the text is "#version 330 core", then "#define ps_sharp 1", then the source;
// GLSL requires the version line first, so it is added here ahead of the define.
std::string shader_text_for(int entry) {
  std::string text = "#version 330 core\n#define ";
  text += shader_entry_name(entry);
  text += " 1\n";
  text += kSource;
  return text;
}
