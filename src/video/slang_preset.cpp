#include "video/slang_preset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Bounds #include recursion in expand. An include loop ends in an error instead of recursing
// forever.
constexpr int kMaxIncludeDepth = 16;
// Bounds #reference recursion in read_keys, which also stops reference loops.
constexpr int kMaxReferenceDepth = 8;
// Summed over every file expanded for one pass, counting a file again each time it is included.
constexpr size_t kMaxSourceBytes = 16u << 20;  // a pass's text after includes

// The cast to unsigned char keeps std::isspace defined for bytes above 127.
std::string trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Messages show only the file name, never the full path.
std::string display_name(const fs::path& path) { return path.filename().string(); }

// The canonical form of `path` when it names a regular file inside `root`
// (after following every link); empty otherwise, with the reason.
fs::path checked_file(const fs::path& path, const fs::path& root, std::string* error) {
  std::error_code ec;
  // weakly_canonical resolves links in the parts that exist, so a link pointing out of the root is
  // judged by where it leads.
  const fs::path canonical = fs::weakly_canonical(path, ec);
  if (ec || !fs::is_regular_file(canonical, ec)) {
    *error = "file not found: " + display_name(path);
    return {};
  }
  const fs::path canonical_root = fs::weakly_canonical(root, ec);
  if (ec) {
    *error = "file not found: " + display_name(path);
    return {};
  }
  // If the file lies outside the root, the first component is "..". For root /p and file /x.slang
  // the relative path is "../x.slang", which is rejected.
  const fs::path relative = canonical.lexically_relative(canonical_root);
  if (relative.empty() || *relative.begin() == "..") {
    *error = "outside the preset's folder: " + display_name(path);
    return {};
  }
  return canonical;
}

bool read_text(const fs::path& path, std::string* text, std::string* error) {
  std::error_code ec;
  // The size is checked before anything is read, so a file over kSlangMaxFileBytes (4 MiB) is
  // never loaded.
  const auto size = fs::file_size(path, ec);
  if (ec) {
    *error = "file not found: " + display_name(path);
    return false;
  }
  if (size > kSlangMaxFileBytes) {
    *error = "file too large: " + display_name(path);
    return false;
  }
  // Binary mode keeps '\r' bytes, which split_lines removes.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + display_name(path);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    // Drops the '\r' of CRLF line endings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// Everything before a "#" or "//" that is not inside quotes.
std::string strip_comment(const std::string& line) {
  // A '"' toggles the quoted state, so a '#' or "//" inside quotes is kept. With an unbalanced
  // quote, the rest of the line is kept.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (quoted) continue;
    if (line[i] == '#' || (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// Removes every '"' anywhere in the value, not only at the ends, then trims.
std::string unquote(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c != '"') out += c;
  }
  return trim(out);
}

bool read_keys(const fs::path& path, const fs::path& root, int depth,
               std::map<std::string, std::string>* keys, std::map<std::string, fs::path>* key_base,
               std::string* error) {
  // depth counts nested #reference files, starting at 0 for the preset itself.
  if (depth > kMaxReferenceDepth) {
    *error = "too many nested #reference lines in " + display_name(path);
    return false;
  }
  const fs::path file = checked_file(path, root, error);
  if (file.empty()) return false;
  std::string text;
  if (!read_text(file, &text, error)) return false;
  for (const std::string& raw : split_lines(text)) {
    const std::string line = trim(raw);
    if (line.rfind("#reference", 0) == 0) {
      // Everything after the 10-character "#reference" loses its comment and quotes and becomes
      // the referenced path.
      const std::string target = unquote(strip_comment(" " + line.substr(10)));
      if (target.empty()) continue;
      // The target resolves against this file's folder. Its keys are merged at this point, so
      // later lines here replace them and they replace earlier ones.
      if (!read_keys(file.parent_path() / target, root, depth + 1, keys, key_base, error)) return false;
      continue;
    }
    const std::string content = trim(strip_comment(line));
    if (content.empty()) continue;
    std::string key;
    std::string value;
    const size_t equals = content.find('=');
    // For "key = value", only the first '=' splits, so the value may contain more '=' signs.
    if (equals != std::string::npos) {
      key = trim(content.substr(0, equals));
      value = unquote(content.substr(equals + 1));
    } else {
      // "key value" without "=": taken as written.
      size_t space = 0;
      while (space < content.size() && !std::isspace(static_cast<unsigned char>(content[space]))) ++space;
      key = content.substr(0, space);
      value = unquote(content.substr(space));
    }
    key = unquote(key);
    if (key.empty()) continue;
    (*keys)[key] = value;
    (*key_base)[key] = file.parent_path();
  }
  return true;
}

// Case is ignored. Any other text, "false" included, reads as false.
bool parse_bool(const std::string& value) {
  const std::string v = lower(value);
  return v == "true" || v == "1" || v == "yes" || v == "on";
}

bool parse_float(const std::string& value, float* out) {
  if (value.empty()) return false;
  char* end = nullptr;
  // Text after the number is ignored, so "2.5x" parses as 2.5. No digits, inf or nan fail,
  // including an overflow to HUGE_VALF.
  const float parsed = std::strtof(value.c_str(), &end);
  if (end == value.c_str() || !std::isfinite(parsed)) return false;
  *out = parsed;
  return true;
}

SlangScale parse_scale(const std::string& value) {
  const std::string v = lower(value);
  if (v == "source") return SlangScale::kSource;
  if (v == "viewport") return SlangScale::kViewport;
  if (v == "absolute") return SlangScale::kAbsolute;
  // Unknown or empty text stays kDefault, which load_slang_preset resolves later.
  return SlangScale::kDefault;
}

SlangWrap parse_wrap(const std::string& value) {
  const std::string v = lower(value);
  if (v == "clamp_to_border") return SlangWrap::kClampToBorder;
  if (v == "clamp_to_edge") return SlangWrap::kClampToEdge;
  if (v == "repeat") return SlangWrap::kRepeat;
  if (v == "mirrored_repeat") return SlangWrap::kMirroredRepeat;
  return SlangWrap::kDefault;
}

// State shared across one pass's include recursion. The current stage carries over into and out of
// included files, and bytes keeps growing across them.
struct SourceState {
  fs::path root;
  size_t bytes = 0;
  bool stage_seen = false;
  int stage = 0;  // 0 both, 1 vertex, 2 fragment
  std::string common, vertex, fragment;
  SlangShader* shader = nullptr;
};

// `#pragma parameter NAME "description" initial minimum maximum [step]`
bool parse_parameter(const std::string& rest, SlangParameter* out) {
  // The name is whatever precedes the first quote, and the description is everything up to the
  // next quote. For `B "Bright" 1 0 2 0.05` this gives B, "Bright", initial 1, minimum 0, maximum
  // 2 and step 0.05.
  const size_t open = rest.find('"');
  const size_t close = open == std::string::npos ? open : rest.find('"', open + 1);
  if (close == std::string::npos) return false;
  out->name = trim(rest.substr(0, open));
  out->description = rest.substr(open + 1, close - open - 1);
  std::istringstream numbers(rest.substr(close + 1));
  std::string a, b, c, d;
  numbers >> a >> b >> c >> d;
  if (out->name.empty() || !parse_float(a, &out->initial) || !parse_float(b, &out->minimum) ||
      !parse_float(c, &out->maximum)) {
    return false;
  }
  // A missing or unreadable step becomes 0 and is not an error.
  if (!parse_float(d, &out->step)) out->step = 0;
  return true;
}

void append(SourceState& state, const std::string& line) {
  std::string& target = state.stage == 1 ? state.vertex : state.stage == 2 ? state.fragment : state.common;
  target += line;
  target += '\n';
}

bool expand(const fs::path& path, int depth, SourceState& state, std::string* error) {
  if (depth > kMaxIncludeDepth) {
    *error = "includes nested too deeply in " + display_name(path);
    return false;
  }
  const fs::path file = checked_file(path, state.root, error);
  if (file.empty()) return false;
  std::string text;
  if (!read_text(file, &text, error)) return false;
  // The size counts before parsing, so a file that pushes the total past kMaxSourceBytes is
  // rejected as a whole.
  state.bytes += text.size();
  if (state.bytes > kMaxSourceBytes) {
    *error = "shader source too large: " + display_name(path);
    return false;
  }
  for (const std::string& line : split_lines(text)) {
    const std::string t = trim(line);
    if (t.rfind("#include", 0) == 0) {
      const size_t open = t.find('"');
      const size_t close = open == std::string::npos ? open : t.find('"', open + 1);
      if (close == std::string::npos) {
        *error = "bad #include in " + display_name(file);
        return false;
      }
      // The path between the first two quotes resolves against the including file's folder and is
      // expanded in place. Nothing stops the same file from being included twice.
      if (!expand(file.parent_path() / t.substr(open + 1, close - open - 1), depth + 1, state, error)) {
        return false;
      }
      continue;
    }
    if (t.rfind("#pragma", 0) == 0) {
      std::istringstream words(t.substr(7));
      std::string word;
      words >> word;
      std::string rest;
      std::getline(words, rest);
      rest = trim(rest);
      if (word == "stage") {
        // Only "vertex" and "fragment" are accepted. Any other stage name fails the whole shader.
        if (rest == "vertex")
          state.stage = 1;
        else if (rest == "fragment")
          state.stage = 2;
        else {
          *error = "unknown stage '" + rest + "' in " + display_name(file);
          return false;
        }
        state.stage_seen = true;
        continue;
      }
      if (word == "parameter") {
        SlangParameter parameter;
        if (!parse_parameter(rest, &parameter)) {
          *error = "bad #pragma parameter in " + display_name(file);
          return false;
        }
        auto& list = state.shader->parameters;
        const bool known = std::any_of(list.begin(), list.end(),
                                       [&](const SlangParameter& p) { return p.name == parameter.name; });
        // When a name is declared twice, the first declaration is kept, including across included
        // files.
        if (!known) list.push_back(parameter);
        continue;
      }
      if (word == "name") {
        state.shader->name = rest;
        continue;
      }
      if (word == "format") {
        state.shader->format = rest;
        continue;
      }
    }
    append(state, line);
  }
  return true;
}

SlangPass* pass_for(std::vector<SlangPass>& passes, const std::string& key, const std::string& prefix) {
  // The key must be the prefix plus 1 to 3 digits. "scale_type_x2" with prefix "scale_type_x"
  // selects passes[2]. The length cap keeps std::stoi in range, and an index past the last pass
  // gives null.
  if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return nullptr;
  const std::string digits = key.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return nullptr;
  if (digits.size() > 3) return nullptr;
  const size_t index = size_t(std::stoi(digits));
  return index < passes.size() ? &passes[index] : nullptr;
}

}  // namespace

bool read_slang_preset_keys(const fs::path& path, const fs::path& root,
                            std::map<std::string, std::string>* keys,
                            std::map<std::string, fs::path>* key_base, std::string* error) {
  // An empty root means the preset's own folder.
  return read_keys(path, root.empty() ? path.parent_path() : root, 0, keys, key_base, error);
}

bool load_slang_shader(const fs::path& path, const fs::path& root, SlangShader* out, std::string* error) {
  SourceState state;
  state.root = root.empty() ? path.parent_path() : root;
  *out = SlangShader{};
  state.shader = out;
  if (!expand(path, 0, state, error)) return false;
  // Both stages need text of their own. Common text alone does not count.
  if (!state.stage_seen || state.vertex.empty() || state.fragment.empty()) {
    *error = "no vertex and fragment stage in " + display_name(path);
    return false;
  }
  out->vertex = state.common + state.vertex;
  out->fragment = state.common + state.fragment;
  return true;
}

bool load_slang_preset(const fs::path& path, const fs::path& root_in, SlangPreset* out, std::string* error) {
  *out = SlangPreset{};
  std::error_code ec;
  // Checked first so that a missing preset reports the short "file not found" without a name.
  if (!fs::is_regular_file(path, ec)) {
    *error = "file not found";
    return false;
  }
  const fs::path root = root_in.empty() ? path.parent_path() : root_in;
  std::map<std::string, std::string> keys;
  std::map<std::string, fs::path> base;
  if (!read_keys(path, root, 0, &keys, &base, error)) return false;
  out->path = path;

  float count_value = 0;
  // The count parses as a float and is truncated later. "2.7" gives 2 passes, and anything below 1
  // or unparsable fails.
  if (!keys.count("shaders") || !parse_float(keys["shaders"], &count_value) || count_value < 1) {
    *error = "no passes in " + display_name(path);
    return false;
  }
  // Compared as a float before the int conversion, so a huge value is never cast.
  if (count_value > kSlangMaxPasses) {
    *error = "too many passes in " + display_name(path);
    return false;
  }
  const int count = int(count_value);
  out->passes.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    const std::string key = "shader" + std::to_string(i);
    if (!keys.count(key) || keys[key].empty()) {
      *error = "no " + key + " in " + display_name(path);
      return false;
    }
    // A shader path resolves against the folder of the file that set shaderN, which may be a
    // #reference file.
    out->passes[size_t(i)].shader_path = base[key] / keys[key];
  }

  // Keys are visited in map order. Each is tried against every per-axis or per-pass prefix, and
  // keys that match none are ignored here.
  for (const auto& [key, value] : keys) {
    SlangPass* pass = nullptr;
    float number = 0;
    if ((pass = pass_for(out->passes, key, "scale_type_x")))
      pass->scale_x = parse_scale(value);
    else if ((pass = pass_for(out->passes, key, "scale_type_y")))
      pass->scale_y = parse_scale(value);
    else if ((pass = pass_for(out->passes, key, "filter_linear")))
      pass->filter = parse_bool(value) ? 1 : 0;
    else if ((pass = pass_for(out->passes, key, "wrap_mode")))
      pass->wrap = parse_wrap(value);
    else if ((pass = pass_for(out->passes, key, "mipmap_input")))
      pass->mipmap_input = parse_bool(value);
    else if ((pass = pass_for(out->passes, key, "float_framebuffer")))
      pass->float_framebuffer = parse_bool(value);
    else if ((pass = pass_for(out->passes, key, "srgb_framebuffer")))
      pass->srgb_framebuffer = parse_bool(value);
    else if ((pass = pass_for(out->passes, key, "alias")))
      pass->alias = value;
    else if ((pass = pass_for(out->passes, key, "frame_count_mod"))) {
      // The range check comes before the conversion to unsigned. A fraction is truncated, so 2.9
      // becomes 2.
      if (parse_float(value, &number) && number >= 0 && number < 1e9f)
        pass->frame_count_mod = unsigned(number);
    }
  }
  // Both-axis keys first, then the per-axis ones replace them.
  for (int i = 0; i < count; ++i) {
    SlangPass& pass = out->passes[size_t(i)];
    const std::string n = std::to_string(i);
    // These are the per-axis values from the loop above, saved so scale_typeN cannot override
    // them. With scale_type0=viewport and scale_type_y0=absolute, x is viewport and y is absolute.
    const SlangScale x = pass.scale_x;
    const SlangScale y = pass.scale_y;
    if (keys.count("scale_type" + n)) pass.scale_x = pass.scale_y = parse_scale(keys["scale_type" + n]);
    if (x != SlangScale::kDefault) pass.scale_x = x;
    if (y != SlangScale::kDefault) pass.scale_y = y;
    float number = 0;
    // scaleN sets both factors, then scale_xN and scale_yN replace one each. An unparsable value
    // leaves the factor unchanged.
    if (keys.count("scale" + n) && parse_float(keys["scale" + n], &number)) {
      pass.scale_factor_x = pass.scale_factor_y = number;
    }
    if (keys.count("scale_x" + n) && parse_float(keys["scale_x" + n], &number)) pass.scale_factor_x = number;
    if (keys.count("scale_y" + n) && parse_float(keys["scale_y" + n], &number)) pass.scale_factor_y = number;
    const float limit = float(kSlangMaxTargetSide);
    for (SlangScale* axis : {&pass.scale_x, &pass.scale_y}) {
      // An unset axis becomes viewport on the last pass and source on all others. With 3 passes,
      // pass 2 gets viewport.
      if (*axis == SlangScale::kDefault) *axis = i + 1 == count ? SlangScale::kViewport : SlangScale::kSource;
    }
    // One bound covers both factors and absolute pixel sizes: each must be above 0 and at most
    // kSlangMaxTargetSide (8192).
    if (!(pass.scale_factor_x > 0) || !(pass.scale_factor_y > 0) || pass.scale_factor_x > limit ||
        pass.scale_factor_y > limit) {
      *error = "bad scale for pass " + n + " in " + display_name(path);
      return false;
    }
  }

  for (SlangPass& pass : out->passes) {
    // Sources load in pass order, and the first failing pass stops the whole preset.
    if (!load_slang_shader(pass.shader_path, root, &pass.shader, error)) return false;
    if (pass.alias.empty()) pass.alias = pass.shader.name;
    // Preset parameters are gathered in pass order, and the first pass to declare a name keeps its
    // declaration.
    for (const SlangParameter& parameter : pass.shader.parameters) {
      const bool known = std::any_of(out->parameters.begin(), out->parameters.end(),
                                     [&](const SlangParameter& p) { return p.name == parameter.name; });
      if (!known) out->parameters.push_back(parameter);
    }
  }
  for (SlangParameter& parameter : out->parameters) {
    float value = 0;
    // A preset key named after a parameter replaces its initial value. It is not clamped to the
    // minimum or maximum here.
    if (keys.count(parameter.name) && parse_float(keys[parameter.name], &value)) parameter.initial = value;
  }

  if (keys.count("textures")) {
    std::string names = keys["textures"];
    // Commas become semicolons, so either separator splits the list.
    std::replace(names.begin(), names.end(), ',', ';');
    std::istringstream list(names);
    std::string name;
    while (std::getline(list, name, ';')) {
      name = trim(name);
      if (name.empty()) continue;
      if (out->textures.size() >= size_t(kSlangMaxTextures)) {
        *error = "too many textures in " + display_name(path);
        return false;
      }
      if (!keys.count(name) || keys[name].empty()) {
        *error = "no file for texture " + name + " in " + display_name(path);
        return false;
      }
      SlangTexture texture;
      texture.name = name;
      // The texture file resolves against the folder of the file that set its key and must stay
      // inside the root.
      texture.path = checked_file(base[name] / keys[name], root, error);
      if (texture.path.empty()) return false;
      // The _linear, _mipmap and _wrap_mode keys are optional. Without them the SlangTexture
      // defaults stay.
      if (keys.count(name + "_linear")) texture.linear = parse_bool(keys[name + "_linear"]);
      if (keys.count(name + "_mipmap")) texture.mipmap = parse_bool(keys[name + "_mipmap"]);
      if (keys.count(name + "_wrap_mode")) texture.wrap = parse_wrap(keys[name + "_wrap_mode"]);
      out->textures.push_back(texture);
    }
  }
  return true;
}
