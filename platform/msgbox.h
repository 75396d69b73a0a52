// Message boxes. Windows: MessageBoxA. Linux: shown on the controlling
// terminal when there is one; without one nothing is shown and the answer is
// None, so a Yes/No question counts as No.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform::msgbox {

enum class Buttons { Ok, YesNo };
enum class Icon { Information, Warning, Error, Question };
enum class Answer { None, Ok, Yes, No };

struct Box {
  std::string text;
  std::optional<std::string> caption;  // empty: the system's default caption
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::Information;
  bool topmost = false;  // every box of these programs has no owner window
};

// Shows the box and waits for it to be closed.
Answer Show(const Box& box);

// Tests put a recorder in place of the real box; an empty one restores it.
using Recorder = std::function<Answer(const Box&)>;
void SetRecorder(Recorder recorder);

}  // namespace platform::msgbox
