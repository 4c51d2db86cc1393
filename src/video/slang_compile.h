#pragma once
// Turns a preprocessed slang pass (GLSL 450 with Vulkan semantics) into GLSL
// 330 for the OpenGL renderer: glslang compiles each stage to SPIR-V, then
// SPIRV-Cross writes it back as GLSL 330. The uniform block and the push
// constants become plain struct uniforms named `slang_ubo` and `slang_push`,
// so their members are found as "slang_ubo.<member>" / "slang_push.<member>";
// samplers keep their names; the varyings are renamed by location so that the
// two stages always match. No GL here.

#include <string>

#include "video/slang_preset.h"

struct SlangGlsl {
  std::string vertex;
  std::string fragment;
};

// False with the compiler's first message in *error.
bool compile_slang_shader(const SlangShader& shader, SlangGlsl* out, std::string* error);
