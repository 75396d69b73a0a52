// The product's libraries, checked before the first call into them. On
// Windows the programs load them late (delay-loaded), so that a library of
// the wrong architecture, or one that is missing, is explained in one line
// instead of ending the process in the loader before it can say anything.
// On Linux the libraries are linked in and every check passes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::library {

// The architecture a Windows executable or library was built for.
enum class Machine { X86, X64, Arm64, Unknown };

// The architecture of this program.
Machine ProgramMachine();

struct Finding {
  enum class Kind {
    Fits,          // the library can serve this program
    OtherMachine,  // built for another architecture: `machine`, `machineCode`
    NotALibrary,   // the file the loader takes is no Windows library: `reason`
    NotFound,      // no such file where the loader looks
    CannotLoad,    // found and of this architecture, yet not usable: `reason`
  };
  Kind kind = Kind::Fits;
  std::string file;  // the file name the loader looks for ("mbfmt1.dll")
  Machine machine = Machine::Unknown;
  uint16_t machineCode = 0;  // the header's machine field, as found
  std::string reason;
};

// Decides on the first bytes of a file (as many as it has, up to its whole
// length) whether it is a library for `program`. Only the headers are read;
// bytes beyond the given ones count as missing.
Finding Judge(std::string_view fileBytes, Machine program);

// Checks the library `name` ("mbfmt1") as the system's loader would take
// it: Windows asks the loader which file it would load (the program's folder
// first, then the system folders, then PATH), judges that file's header and,
// when it fits, loads it and binds every function this program takes from it,
// so that no later call can fail on it. Linux: the library is linked in.
Finding Check(std::string_view name);

// One line for the user on a library that does not fit (line end included);
// empty for one that fits.
std::string Explain(const Finding& finding, Machine program);

}  // namespace platform::library
