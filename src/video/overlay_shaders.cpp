/*
 * GLSL sources for the overlay stream and for pictures, kept as string constants and handed out as
 * complete texts. The overlay vertex stage turns window pixels into clip space and passes colour,
 * shape parameters and mode through, the last two flat so that a quad's value reaches every pixel
 * unblended. The fragment stage multiplies the vertex alpha by a coverage that depends on the
 * mode: 1 for solid quads, atlas red for glyphs, a signed-distance coverage for rounded rectangles
 * and stars. overlay_fragment_shader fixes that mode at compile time or leaves it to the vertex.
 * The picture stages need no vertex data and sample by window position.
 */
#include "video/overlay_shaders.h"

namespace {

// Positions arrive in window pixels from the top-left corner; g_screen is
// (2 / width, 2 / height), which maps them onto clip space with y upwards.
constexpr std::string_view kOverlayVertex = R"glsl(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
layout(location = 3) in vec4 a_prm;
layout(location = 4) in float a_mode;
uniform vec2 g_screen;
out vec2 v_uv;
out vec4 v_col;
flat out vec4 v_prm;
flat out float v_mode;
void main() {
  v_uv = a_uv;
  v_col = a_col;
  v_prm = a_prm;
  v_mode = a_mode;
  gl_Position = vec4(a_pos.x * g_screen.x - 1.0, 1.0 - a_pos.y * g_screen.y, 0.0, 1.0);
}
)glsl";

// Shapes are signed distances in pixels, so their edges get one pixel of
// anti-aliasing at any size.
constexpr std::string_view kOverlayFragmentVersion = "#version 330 core\n";
// No #version here, because overlay_fragment_shader must put the OVERLAY_MODE define after that
// line and before this text. In round_rect_cover, d is the signed distance in pixels, so d = 0 on
// the edge gives coverage 0.5. A positive stroke keeps only a band: with stroke 2, a point at d =
// -3 gets clamp(-0.5) = 0, so the inside stays empty.
constexpr std::string_view kOverlayFragment = R"glsl(
in vec2 v_uv;
in vec4 v_col;
flat in vec4 v_prm;
flat in float v_mode;
uniform sampler2D g_atlas;
out vec4 o_colour;

// prm = (half width, half height, radius, stroke)
float round_rect_cover(vec2 p, vec4 prm) {
  vec2 q = abs(p) - prm.xy + prm.z;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - prm.z;
  float a = clamp(0.5 - d, 0.0, 1.0);
  if (prm.w > 0.0) a *= clamp(d + prm.w + 0.5, 0.0, 1.0);
  return a;
}

// Five points, one straight up; prm.x the outer radius, prm.y the inner ratio.
float star_cover(vec2 uv, vec4 prm) {
  const vec2 k1 = vec2(0.809016994, -0.587785252);
  const vec2 k2 = vec2(-k1.x, k1.y);
  float r = prm.x;
  vec2 p = vec2(abs(uv.x), -uv.y);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = prm.y * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return clamp(0.5 - length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y), 0.0, 1.0);
}

void main() {
#if OVERLAY_MODE >= 0
  const int mode = OVERLAY_MODE;
#else
  int mode = int(v_mode + 0.5);
#endif
  float a = 1.0;
  if (mode == 1) {
    a = texture(g_atlas, v_uv).r;
  } else if (mode == 2) {
    a = round_rect_cover(v_uv, v_prm);
  } else if (mode == 3) {
    a = star_cover(v_uv, v_prm);
  }
  o_colour = vec4(v_col.rgb, v_col.a * a);
}
)glsl";

// Vertex IDs 0..3 give t = (0,0), (1,0), (0,1), (1,1), which are the corners between g_dst.xy and
// g_dst.zw. That is why the picture is drawn without any vertex buffer.
constexpr std::string_view kPictureVertex = R"glsl(#version 330 core
uniform vec4 g_dst;
void main() {
  vec2 t = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(mix(g_dst.xy, g_dst.zw, t), 0.0, 1.0);
}
)glsl";

// Pictures are premultiplied, so opacity scales all four channels.
constexpr std::string_view kPictureFragment = R"glsl(#version 330 core
layout(origin_upper_left) in vec4 gl_FragCoord;
uniform vec2 g_src;
uniform vec2 g_scale;
uniform vec2 g_origin;
uniform float g_alpha;
uniform vec2 g_off;
uniform sampler2D g_tex;
out vec4 o_colour;
void main() {
  vec2 src_pos = (gl_FragCoord.xy - g_origin) / g_scale;
  o_colour = texture(g_tex, (g_off + src_pos) / g_src) * g_alpha;
}
)glsl";

}  // namespace

std::string_view overlay_vertex_shader() { return kOverlayVertex; }
// The mode is baked in as a define. For example, with mode 1 the text gets "#define OVERLAY_MODE
// 1", main takes the constant and only the glyph branch is left. With -1 it reads the mode from
// v_mode for each quad.
std::string overlay_fragment_shader(int mode) {
  std::string text(kOverlayFragmentVersion);
  // The define has to come after the #version line, which GLSL requires to come first.
  text += "#define OVERLAY_MODE " + std::to_string(mode) + "\n";
  text += kOverlayFragment;
  return text;
}
// The picture fragment stage uses origin_upper_left, so gl_FragCoord is measured in window pixels
// from the top, just like g_origin. For example, with origin (100, 50) and scale 2, the pixel
// centre (100.5, 50.5) samples source position (0.25, 0.25) plus g_off.
std::string_view picture_vertex_shader() { return kPictureVertex; }
std::string_view picture_fragment_shader() { return kPictureFragment; }
