#include "platform/msgbox.h"

#include <utility>

#include "platform/native/msgbox_native.h"

namespace platform::msgbox {

namespace {
// Built on first use, so SetRecorder also works during static initialisation.
Recorder& CurrentRecorder() {
  static Recorder recorder;
  return recorder;
}
}  // namespace

Box MakeBox(std::string text, std::optional<std::string> caption, Icon icon, Buttons buttons, Layer layer) {
  return Box{std::move(text), std::move(caption), buttons, icon, layer == Layer::Topmost};
}

Answer Show(const Box& box) {
  if (CurrentRecorder()) return CurrentRecorder()(box);
  if (!CanBeSeen()) return UnseenAnswer(box);
  return detail::ShowNative(box);
}

bool CanBeSeen() { return CurrentRecorder() ? true : detail::CanBeSeen(); }

Answer UnseenAnswer(const Box& box) { return box.buttons == Buttons::YesNo ? Answer::No : Answer::Ok; }

void SetRecorder(Recorder recorder) { CurrentRecorder() = std::move(recorder); }

}  // namespace platform::msgbox
