// Boxes that nobody can see: the window-station decision with the system's
// answer injected, and a real hidden window station under the same rule.
#include "platform/msgbox.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "platform/native/msgbox_native.h"

namespace {

using platform::msgbox::Answer;
using platform::msgbox::Box;
using platform::msgbox::Buttons;

Box BoxWith(Buttons buttons) {
  Box box;
  box.text = "text";
  box.caption = "caption";
  box.buttons = buttons;
  box.topmost = true;
  return box;
}

class InjectedWindowStation {
 public:
  explicit InjectedWindowStation(std::optional<uint32_t> flags) {
    platform::msgbox::detail::SetWindowStationQuery([flags] { return flags; });
  }
  ~InjectedWindowStation() { platform::msgbox::detail::SetWindowStationQuery(nullptr); }
  InjectedWindowStation(const InjectedWindowStation&) = delete;
  InjectedWindowStation& operator=(const InjectedWindowStation&) = delete;
};

TEST(WindowStation, OnlyAVisibleStationShowsBoxes) {
  struct Case {
    std::optional<uint32_t> flags;
    bool visible;
  } const cases[] = {
      {WSF_VISIBLE, true},
      {WSF_VISIBLE | 0x100u, true},
      {0u, false},           // a service's or a scheduled task's station
      {0x100u, false},       // other flags only
      {std::nullopt, false}  // no station, or its flags cannot be read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::msgbox::detail::WindowStationVisible(c.flags), c.visible)
        << (c.flags ? static_cast<long>(*c.flags) : -1L);
    InjectedWindowStation station(c.flags);
    EXPECT_EQ(platform::msgbox::detail::CanBeSeen(), c.visible);
  }
}

// Without a visible station Show never reaches the system: OK boxes are
// closed at once, questions answered No.
TEST(WindowStation, UnseenBoxesAnswerAtOnce) {
  InjectedWindowStation station(0u);
  EXPECT_EQ(platform::msgbox::Show(BoxWith(Buttons::Ok)), Answer::Ok);
  EXPECT_EQ(platform::msgbox::Show(BoxWith(Buttons::YesNo)), Answer::No);
}

// The system's own query: a process moved to a window station of its own
// (as a service runs) sees it as invisible. Wine makes such a station too.
TEST(WindowStation, AHiddenStationOfTheSystemCountsAsUnseen) {
  HWINSTA interactive = GetProcessWindowStation();
  ASSERT_NE(interactive, nullptr);
  EXPECT_TRUE(platform::msgbox::detail::CanBeSeen());
  HWINSTA hidden = CreateWindowStationA("qx-test-hidden", 0, WINSTA_ALL_ACCESS, nullptr);
  ASSERT_NE(hidden, nullptr) << GetLastError();
  ASSERT_TRUE(SetProcessWindowStation(hidden));
  const bool seen = platform::msgbox::detail::CanBeSeen();
  const Answer ok = platform::msgbox::Show(BoxWith(Buttons::Ok));
  const Answer question = platform::msgbox::Show(BoxWith(Buttons::YesNo));
  SetProcessWindowStation(interactive);
  CloseWindowStation(hidden);
  EXPECT_FALSE(seen);
  EXPECT_EQ(ok, Answer::Ok);
  EXPECT_EQ(question, Answer::No);
}

// Translated texts reach the wide box call exactly, umlauts and all; bytes
// that are no UTF-8 are shown each as the character of its number, never as
// a sign-extended stranger.
TEST(BoxText, TranslatedTextsReachTheBoxExactly) {
  struct Case {
    const char* utf8;
    const wchar_t* shown;
  } const cases[] = {
      {"Fehler", L"Fehler"},         {"Ung\xc3\xbcltige Option: %s", L"Ung\u00fcltige Option: %s"},
      {"wc \xce\xa9", L"wc \u03a9"}, {"", L""},
      {"caf\xe9", L"caf\u00e9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::msgbox::detail::BoxText(c.utf8), std::wstring(c.shown)) << c.utf8;
  }
}

}  // namespace
