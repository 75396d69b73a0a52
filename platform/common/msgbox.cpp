#include <utility>

#include "platform/detail/msgbox_native.h"
#include "platform/msgbox.h"

namespace platform::msgbox {

namespace {
Recorder& CurrentRecorder() {
  static Recorder recorder;
  return recorder;
}
}  // namespace

Answer Show(const Box& box) {
  if (CurrentRecorder()) return CurrentRecorder()(box);
  return detail::ShowNative(box);
}

void SetRecorder(Recorder recorder) { CurrentRecorder() = std::move(recorder); }

}  // namespace platform::msgbox
