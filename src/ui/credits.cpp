/*
 * Builds the credits page from header rows and link rows. Each link row is an Action row whose
 * value text shows a short form of the address, while its action hands the full address to the
 * open_address hook. The subtitle joins the program's name with kProgramVersion.
 */
#include "ui/credits.h"

#include <utility>

#include "ui/launcher_cards.h"

MenuItem make_link_row(const CreditsHooks& hooks, std::string label, std::string display,
                       std::string address) {
  MenuItem item = MenuItem::make_action(
      label,
      [hooks, label, address] {
        // During an autotest run the action returns at once, so no browser is asked and no notice
        // shows.
        if (hooks.autotest) return;
        // Whether a browser really opened cannot be known; the notice says what was asked.
        if (hooks.open_address) hooks.open_address(address);
        // The notice names the row's label and stays up for kOpenedNoticeSeconds.
        if (hooks.menu) hooks.menu->notify("Opened " + label + " in your browser", kOpenedNoticeSeconds);
      },
      kCreditsLinkHelp);
  // The display string is moved into the lambda, so every draw returns the same text without
  // rebuilding it.
  item.value_text = [display = std::move(display)] { return display; };
  return item;
}

MenuPage build_credits_page(const CreditsHooks& hooks) {
  MenuPage page;
  page.title = "Credits";
  page.subtitle = std::string("Quillmoor Collection  •  v") + kProgramVersion;
  auto& rows = page.items;
  rows.push_back(MenuItem::make_header("Find me over at:"));
  rows.push_back(make_link_row(hooks, "YouTube", "youtube.com/@quillmoorgames",
                               "https://www.youtube.com/@quillmoorgames"));
  rows.push_back(make_link_row(hooks, "Reddit", "u/quillmoor", "https://www.reddit.com/user/quillmoor"));
  rows.push_back(make_link_row(hooks, "GitHub", "github.com/quillmoor", "https://github.com/quillmoor"));
  rows.push_back(make_link_row(hooks, "X", "x.com/quillmoor", "https://x.com/quillmoor"));
  rows.push_back(
      make_link_row(hooks, "Patreon", "patreon.com/quillmoor", "https://www.patreon.com/quillmoor"));
  rows.push_back(MenuItem::make_header("Thanks to:"));
  rows.push_back(make_link_row(hooks, "tidewrack", "Plunderwing REV 01 and widescreen fixes",
                               "https://github.com/tidewrack/plunderwing-fixes"));
  return page;
}
