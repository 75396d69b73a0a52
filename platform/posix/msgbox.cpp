// The message box on Linux: shown on the controlling terminal when there is
// one; without one nothing is shown and no button counts as pressed.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "platform/native/msgbox_native.h"
#include "platform/posix/unique_fd.h"

namespace platform::msgbox::detail {

namespace {

void WriteText(int fd, const std::string& text) {
  std::string_view rest(text);
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n <= 0) return;
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

// One line typed at the terminal; empty optional at end of input.
std::optional<std::string> ReadLine(int fd) {
  std::string line;
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (c == '\n') return line;
    line += c;
  }
}

std::string Frame(const Box& box) {
  const std::string caption = box.caption ? *box.caption : "Error";
  return "\n[" + caption + "]\n" + box.text + "\n";
}

Answer AskYesNo(int fd) {
  for (;;) {
    WriteText(fd, "Yes or No? [y/n] ");
    const std::optional<std::string> line = ReadLine(fd);
    if (!line) return Answer::None;
    const char first = line->empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>((*line)[0])));
    if (first == 'y') return Answer::Yes;
    if (first == 'n') return Answer::No;
  }
}

posix::unique_fd OpenTerminal() { return posix::unique_fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)); }

}  // namespace

bool CanBeSeen() { return static_cast<bool>(OpenTerminal()); }

Answer ShowNative(const Box& box) {
  posix::unique_fd tty = OpenTerminal();
  if (!tty) return Answer::None;
  WriteText(tty.get(), Frame(box));
  if (box.buttons == Buttons::YesNo) return AskYesNo(tty.get());
  WriteText(tty.get(), "Press Enter to continue. ");
  return ReadLine(tty.get()) ? Answer::Ok : Answer::None;
}

}  // namespace platform::msgbox::detail
