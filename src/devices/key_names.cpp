/*
 * Turns a virtual-key number into the name shown for it, trying in turn a fixed table, the
 * number-pad digit and function-key ranges, the window system's own name, plain digit and letter
 * keys, and finally a hex label.
 */
#include "devices/key_names.h"

#include <cstdio>

namespace {

struct NamedKey {
  int vk;
  const char* name;
};

constexpr NamedKey kKeyNames[] = {
    {0, "None"},        {1, "Mouse Left"},   {2, "Mouse Right"},   {4, "Mouse Middle"}, {5, "Mouse 4"},
    {6, "Mouse 5"},     {8, "Backspace"},    {9, "Tab"},           {13, "Enter"},       {16, "Shift"},
    {17, "Ctrl"},       {18, "Alt"},         {19, "Pause"},        {20, "Caps Lock"},   {27, "Esc"},
    {32, "Space"},      {33, "Page Up"},     {34, "Page Down"},    {35, "End"},         {36, "Home"},
    {37, "Left"},       {38, "Up"},          {39, "Right"},        {40, "Down"},        {44, "Print Screen"},
    {45, "Insert"},     {46, "Delete"},      {91, "Left Win"},     {92, "Right Win"},   {93, "Menu"},
    {106, "Num *"},     {107, "Num +"},      {108, "Num Enter"},   {109, "Num -"},      {110, "Num ."},
    {111, "Num /"},     {144, "Num Lock"},   {145, "Scroll Lock"}, {160, "Left Shift"}, {161, "Right Shift"},
    {162, "Left Ctrl"}, {163, "Right Ctrl"}, {164, "Left Alt"},    {165, "Right Alt"},
};

}  // namespace

std::string key_name(int vk, const std::function<std::string(int)>& system_name) {
  for (const NamedKey& key : kKeyNames) {
    if (key.vk == vk) return key.name;
  }
  // Built by appending: prefixing a literal trips a false -Wrestrict in GCC 12.
  if (vk >= 96 && vk <= 105) return std::string("Num ").append(std::to_string(vk - 96));
  if (vk >= 112 && vk <= 135) return std::string("F").append(std::to_string(vk - 111));
  // A nonempty system name wins over the letter and digit fallback below, so 65 shows as "A" only
  // when no name comes back.
  std::string name = system_name ? system_name(vk) : std::string();
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = char(name[0] - 'a' + 'A');
  if (!name.empty()) return name;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, char(vk));
  char text[16];
  // Anything left is shown in hex from its low 16 bits, e.g. 300 gives "Key 0x12C".
  std::snprintf(text, sizeof text, "Key 0x%02X", unsigned(vk) & 0xFFFFu);
  return text;
}
