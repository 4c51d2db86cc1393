#pragma once
// The credits page: the program's name and version, links to the author's
// pages and to one contributor's work. Choosing a link hands its address to
// the desktop and says so, except during an autotest run, where it does nothing.

#include <functional>
#include <string>

#include "ui/menu.h"

struct CreditsHooks {
  Menu* menu = nullptr;
  bool autotest = false;
  // Hands an address to the system's web browser.
  std::function<void(const std::string&)> open_address;
};

inline constexpr const char* kCreditsLinkHelp = "Enter / (A) opens it in your web browser.";
constexpr float kOpenedNoticeSeconds = 2.2f;

// An `Action` row whose value text is `display` and whose action opens `address`.
MenuItem make_link_row(const CreditsHooks& hooks, std::string label, std::string display,
                       std::string address);
MenuPage build_credits_page(const CreditsHooks& hooks);
