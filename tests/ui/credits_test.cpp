// The credits page: its rows, the links it opens with their notice, nothing
// at all during autotest runs, and Back returning to where it was opened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "ui/credits.h"

namespace {

// Collects every address passed to the open hook, in order, so a test can count opens and check
// each one.
struct Opened {
  std::vector<std::string> addresses;
};

// The hook keeps a reference to opened, which must outlive any page built from these hooks.
CreditsHooks hooks_for(Menu& menu, Opened& opened, bool autotest) {
  CreditsHooks hooks;
  hooks.menu = &menu;
  hooks.autotest = autotest;
  hooks.open_address = [&opened](const std::string& address) { opened.addresses.push_back(address); };
  return hooks;
}

// Expects eight rows, two headers and six actions. Every action carries the kCreditsLinkHelp text,
// can be selected, and shows a non-empty value.
TEST(CreditsPage, RowsAndTexts) {
  Menu menu;
  Opened opened;
  const MenuPage page = build_credits_page(hooks_for(menu, opened, false));
  EXPECT_EQ(page.title, "Credits");
  EXPECT_EQ(page.subtitle, "Quillmoor Collection  •  v1.3.1");
  const std::vector<std::pair<MenuItem::Kind, std::string>> expected = {
      {MenuItem::Kind::Header, "Find me over at:"},
      {MenuItem::Kind::Action, "YouTube"},
      {MenuItem::Kind::Action, "Reddit"},
      {MenuItem::Kind::Action, "GitHub"},
      {MenuItem::Kind::Action, "X"},
      {MenuItem::Kind::Action, "Patreon"},
      {MenuItem::Kind::Header, "Thanks to:"},
      {MenuItem::Kind::Action, "tidewrack"}};
  ASSERT_EQ(page.items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const MenuItem& row = page.items[i];
    EXPECT_EQ(row.kind, expected[i].first) << i;
    EXPECT_EQ(row.label, expected[i].second) << i;
    if (row.kind == MenuItem::Kind::Action) {
      EXPECT_EQ(row.help, kCreditsLinkHelp);
      EXPECT_TRUE(row.selectable());
      EXPECT_FALSE(row.value_string().empty()) << row.label;
    }
  }
  // rfind from position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(page.items[2].value_string().rfind("u/", 0), 0u) << "Reddit shows the u/ form";
  EXPECT_EQ(page.items[7].value_string(), "Plunderwing REV 01 and widescreen fixes");
}

TEST(CreditsPage, LinksOpenWithANoticeExceptInAutotest) {
  for (bool autotest : {false, true}) {
    SCOPED_TRACE(autotest);
    Menu menu;
    Opened opened;
    menu.open(build_credits_page(hooks_for(menu, opened, autotest)));
    run_ticks(menu, "D D C");  // YouTube, Reddit, GitHub
    // selected indexes items with the headers counted, so two downs from the first link land on
    // GitHub at index 3.
    EXPECT_EQ(menu.top()->items[size_t(menu.top()->selected)].label, "GitHub");
    if (autotest) {
      EXPECT_TRUE(opened.addresses.empty());
      EXPECT_TRUE(menu.notices.empty());
    } else {
      ASSERT_EQ(opened.addresses.size(), 1u);
      EXPECT_EQ(opened.addresses[0].rfind("https://github.com/", 0), 0u);
      ASSERT_EQ(menu.notices.size(), 1u);
      EXPECT_EQ(menu.notices[0].text, "Opened GitHub in your browser");
      // Outside autotest, one press opens exactly one address and posts one notice lasting 2.2.
      EXPECT_FLOAT_EQ(menu.notices[0].duration, 2.2f);
    }
  }
}

// push keeps the pause page underneath, so B returns to it and the menu stays open. When the
// credits page is opened as the only page, B closes the menu.
TEST(CreditsPage, BackReturnsWhereItWasOpened) {
  Menu menu;
  Opened opened;
  MenuPage pause;
  pause.title = "Paused game";
  pause.items.push_back(MenuItem::make_action("Resume", [] {}));
  menu.open(pause);
  menu.push(build_credits_page(hooks_for(menu, opened, false)));
  run_ticks(menu, "B");
  ASSERT_TRUE(menu.is_open());
  EXPECT_EQ(menu.top()->title, "Paused game");

  menu.open(build_credits_page(hooks_for(menu, opened, false)));
  run_ticks(menu, "B");
  EXPECT_FALSE(menu.is_open());
}

}  // namespace
