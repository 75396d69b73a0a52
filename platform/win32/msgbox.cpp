// MessageBoxW without owner window. When no box can be shown (no desktop, as
// under Wine without a display) the call fails at once and the answer is
// None, so a Yes/No question counts as No.
#include <windows.h>

#include <utility>

#include "platform/native/msgbox_native.h"
#include "platform/win32/text.h"

namespace platform::msgbox::detail {

namespace {

UINT Style(const Box& box) {
  UINT style = box.buttons == Buttons::YesNo ? MB_YESNO : MB_OK;
  switch (box.icon) {
    case Icon::Information:
      style |= MB_ICONINFORMATION;
      break;
    case Icon::Warning:
      style |= MB_ICONWARNING;
      break;
    case Icon::Error:
      style |= MB_ICONERROR;
      break;
    case Icon::Question:
      style |= MB_ICONQUESTION;
      break;
  }
  if (box.topmost) style |= MB_TOPMOST;
  return style;
}

WindowStationQuery& InjectedQuery() {
  static WindowStationQuery query;
  return query;
}

std::optional<uint32_t> QueryWindowStationFlags() {
  HWINSTA station = GetProcessWindowStation();
  if (station == nullptr) return std::nullopt;
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &needed)) return std::nullopt;
  return static_cast<uint32_t>(flags.dwFlags);
}

}  // namespace

void SetWindowStationQuery(WindowStationQuery query) { InjectedQuery() = std::move(query); }

bool WindowStationVisible(std::optional<uint32_t> flags) { return flags && (*flags & WSF_VISIBLE) != 0; }

// A box on a window station nobody looks at (a service, a scheduled task)
// would wait forever.
bool CanBeSeen() { return WindowStationVisible(InjectedQuery() ? InjectedQuery()() : QueryWindowStationFlags()); }

// UTF-8 texts (a translated catalog) reach the box exactly through the wide
// call; a text without an exact wide form is shown byte for byte, each byte as
// the character of its number.
std::wstring BoxText(std::string_view text) {
  if (std::optional<std::wstring> wide = win32::Widen(text)) return *wide;
  std::wstring bytes;
  for (const char c : text) bytes.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return bytes;
}

Answer ShowNative(const Box& box) {
  const std::wstring text = BoxText(box.text);
  std::optional<std::wstring> caption;
  if (box.caption) caption = BoxText(*box.caption);
  const int pressed = MessageBoxW(nullptr, text.c_str(), caption ? caption->c_str() : nullptr, Style(box));
  switch (pressed) {
    case IDOK:
      return Answer::Ok;
    case IDYES:
      return Answer::Yes;
    case IDNO:
      return Answer::No;
    default:
      return Answer::None;
  }
}

}  // namespace platform::msgbox::detail
