/*
 * Turns one pass's two GLSL 450 stages into GLSL 330 in two library steps: to_spirv runs glslang
 * on a stage to get SPIR-V words, and to_glsl feeds those words to SPIRV-Cross, renaming blocks
 * and varyings before it writes GLSL 330 text. compile_slang_shader makes the four calls in a
 * fixed order: vertex SPIR-V, fragment SPIR-V, vertex GLSL, then fragment GLSL. It stops at the
 * first failure, leaving that step's text in *error. In that case out->vertex may already be
 * written. first_message cuts a compiler log down to one line for the error.
 */
#include "video/slang_compile.h"

#include <glslang/Include/glslang_c_interface.h>
#include <glslang/Public/resource_limits_c.h>
#include <spirv_cross/spirv_cross_c.h>

#include <mutex>
#include <vector>

namespace {

// The first line of a compiler log that says something, trimmed for a notice.
std::string first_message(const char* log) {
  // A null log is treated like an empty one, so it ends in "unknown error".
  std::string text = log == nullptr ? "" : log;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Only the spellings "ERROR" and "error" match. For "WARNING: x\nERROR: 0:3: undeclared", the
    // second line is returned.
    if (line.find("ERROR") != std::string::npos || line.find("error") != std::string::npos) return line;
    start = end + 1;
  }
  // When no line matches, the first line of the log is used, or "unknown error" when the log is
  // empty.
  return text.empty() ? "unknown error" : text.substr(0, text.find('\n'));
}

bool to_spirv(const std::string& source, bool vertex, std::vector<uint32_t>* words, std::string* error) {
  static std::once_flag once;
  // call_once makes glslang's process setup run a single time, even with concurrent first callers.
  std::call_once(once, [] { glslang_initialize_process(); });
  glslang_input_t input{};
  input.language = GLSLANG_SOURCE_GLSL;
  input.stage = vertex ? GLSLANG_STAGE_VERTEX : GLSLANG_STAGE_FRAGMENT;
  input.client = GLSLANG_CLIENT_VULKAN;
  input.client_version = GLSLANG_TARGET_VULKAN_1_0;
  input.target_language = GLSLANG_TARGET_SPV;
  input.target_language_version = GLSLANG_TARGET_SPV_1_0;
  input.code = source.c_str();
  // 450 applies only when the source has no #version, because forcing is off on the next line.
  input.default_version = 450;
  input.default_profile = GLSLANG_NO_PROFILE;
  input.force_default_version_and_profile = 0;
  input.forward_compatible = 0;
  input.messages = static_cast<glslang_messages_t>(GLSLANG_MSG_SPV_RULES_BIT | GLSLANG_MSG_VULKAN_RULES_BIT);
  input.resource = glslang_default_resource();

  glslang_shader_t* shader = glslang_shader_create(&input);
  // The && chain runs parse only after preprocess succeeds, and neither runs when create returned
  // null.
  bool ok =
      shader != nullptr && glslang_shader_preprocess(shader, &input) && glslang_shader_parse(shader, &input);
  if (!ok) {
    *error = first_message(shader != nullptr ? glslang_shader_get_info_log(shader) : nullptr);
    if (shader != nullptr) glslang_shader_delete(shader);
    return false;
  }
  glslang_program_t* program = glslang_program_create();
  glslang_program_add_shader(program, shader);
  ok = glslang_program_link(program, GLSLANG_MSG_SPV_RULES_BIT | GLSLANG_MSG_VULKAN_RULES_BIT);
  if (ok) {
    glslang_program_SPIRV_generate(program, input.stage);
    const size_t size = glslang_program_SPIRV_get_size(program);
    words->resize(size);
    glslang_program_SPIRV_get(program, words->data());
    // A link that succeeds but yields zero words still counts as a failure.
    ok = size > 0;
  }
  // Link and generation failures come from the program's log, not from the shader's.
  if (!ok) *error = first_message(glslang_program_get_info_log(program));
  glslang_program_delete(program);
  glslang_shader_delete(shader);
  return ok;
}

// Every resource of `type` gets the same name, so a uniform block or push block is always found
// under one fixed name whatever the source called it.
void rename_all(spvc_compiler compiler, spvc_resources resources, spvc_resource_type type, const char* name) {
  const spvc_reflected_resource* list = nullptr;
  size_t count = 0;
  if (spvc_resources_get_resource_list_for_type(resources, type, &list, &count) != SPVC_SUCCESS) return;
  for (size_t i = 0; i < count; ++i) spvc_compiler_set_name(compiler, list[i].id, name);
}

// Names each varying after its Location decoration. Location 2 becomes "slang_varying2", so a
// vertex output and the fragment input at the same location share a name, which GLSL 330 needs to
// link them.
void rename_varyings(spvc_compiler compiler, spvc_resources resources, spvc_resource_type type) {
  const spvc_reflected_resource* list = nullptr;
  size_t count = 0;
  if (spvc_resources_get_resource_list_for_type(resources, type, &list, &count) != SPVC_SUCCESS) return;
  for (size_t i = 0; i < count; ++i) {
    const unsigned location = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationLocation);
    const std::string name = "slang_varying" + std::to_string(location);
    spvc_compiler_set_name(compiler, list[i].id, name.c_str());
  }
}

// Everything made from `context` is released by the single spvc_context_destroy call at the end,
// on success and on failure alike.
bool to_glsl(const std::vector<uint32_t>& words, bool vertex, std::string* glsl, std::string* error) {
  spvc_context context = nullptr;
  if (spvc_context_create(&context) != SPVC_SUCCESS) {
    *error = "shader converter unavailable";
    return false;
  }
  bool ok = false;
  spvc_parsed_ir ir = nullptr;
  spvc_compiler compiler = nullptr;
  spvc_compiler_options options = nullptr;
  spvc_resources resources = nullptr;
  const char* text = nullptr;
  // Each step runs only if the previous one succeeded. If any fails, ok stays false and the
  // context's last error is reported.
  if (spvc_context_parse_spirv(context, words.data(), words.size(), &ir) == SPVC_SUCCESS &&
      spvc_context_create_compiler(context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                   &compiler) == SPVC_SUCCESS &&
      spvc_compiler_create_compiler_options(compiler, &options) == SPVC_SUCCESS) {
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    // Uniform blocks are written as plain uniforms, so members are looked up as
    // "slang_ubo.<member>" rather than through a block.
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_EMIT_UNIFORM_BUFFER_AS_PLAIN_UNIFORMS,
                                   SPVC_TRUE);
    spvc_compiler_install_compiler_options(compiler, options);
    // The renames must happen before spvc_compiler_compile, or the output would keep the source's
    // names.
    if (spvc_compiler_create_shader_resources(compiler, &resources) == SPVC_SUCCESS) {
      rename_all(compiler, resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, "slang_ubo");
      rename_all(compiler, resources, SPVC_RESOURCE_TYPE_PUSH_CONSTANT, "slang_push");
      // The vertex stage renames its outputs and the fragment stage its inputs, so both sides of
      // each varying get the same location-based name.
      rename_varyings(compiler, resources,
                      vertex ? SPVC_RESOURCE_TYPE_STAGE_OUTPUT : SPVC_RESOURCE_TYPE_STAGE_INPUT);
      ok = spvc_compiler_compile(compiler, &text) == SPVC_SUCCESS && text != nullptr;
    }
  }
  if (ok) {
    *glsl = text;
  } else {
    const char* last = spvc_context_get_last_error_string(context);
    *error = last != nullptr && *last != '\0' ? last : "shader conversion failed";
  }
  spvc_context_destroy(context);
  return ok;
}

}  // namespace

bool compile_slang_shader(const SlangShader& shader, SlangGlsl* out, std::string* error) {
  std::vector<uint32_t> vertex_words;
  std::vector<uint32_t> fragment_words;
  return to_spirv(shader.vertex, true, &vertex_words, error) &&
         to_spirv(shader.fragment, false, &fragment_words, error) &&
         to_glsl(vertex_words, true, &out->vertex, error) &&
         to_glsl(fragment_words, false, &out->fragment, error);
}
