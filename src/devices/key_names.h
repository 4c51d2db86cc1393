#pragma once
// How keys are shown in the options and hints.

#include <functional>
#include <string>

// `system_name` gives the window system's name of a key not in the fixed
// table (may be empty or return ""). A single lowercase letter from it is
// shown uppercase.
std::string key_name(int vk, const std::function<std::string(int)>& system_name = {});
