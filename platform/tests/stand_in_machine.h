// Whether the tests run on a stand-in for a machine, whose identity they may
// change: the emulated machine of Linux (its registry is a file of the test's
// own) or a Wine prefix. A real Windows is someone's computer: a computer
// name written there renames it at the next restart.
#pragma once

namespace platform::testonly {

bool OnStandInMachine();

}  // namespace platform::testonly
