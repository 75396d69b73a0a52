// Message boxes. Windows: MessageBoxA. Linux: shown on the controlling
// terminal.
//
// A box that nobody can see is never waited for: it counts as closed at once,
// an OK box answered Ok and a question answered No. Nobody can see it on
// Windows when the process's window station is not the interactive one (a
// service session, a scheduled task), on Linux without a controlling
// terminal. The rule holds for every box, verbose mode's included.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform::msgbox {

enum class Buttons { Ok, YesNo };
enum class Icon { Information, Warning, Error, Question };
enum class Answer { None, Ok, Yes, No };

// Every box is shown without an owner window (the programs have none).
struct Box {
  std::string text;
  std::optional<std::string> caption;  // empty: the system's default caption
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::Information;
  // Kept above all other windows (Windows; a terminal has no layers), so
  // that a box no window owns does not open unseen behind them.
  bool topmost = false;
};

enum class Layer { Topmost, Normal };

// The boxes of the programs: topmost unless said otherwise.
Box MakeBox(std::string text, std::optional<std::string> caption, Icon icon, Buttons buttons,
            Layer layer = Layer::Topmost);

// Shows the box and waits for it to be closed; a box nobody can see gives
// UnseenAnswer at once.
Answer Show(const Box& box);

// Whether a box shown now could be seen by anybody (a recorder in place
// counts as seen). A question nobody can see has no answer but its default.
bool CanBeSeen();

// What a box that nobody can see answers: Ok, or No for a question.
Answer UnseenAnswer(const Box& box);

// Tests put a recorder in place of the real box; an empty one restores it.
using Recorder = std::function<Answer(const Box&)>;
void SetRecorder(Recorder recorder);

}  // namespace platform::msgbox
