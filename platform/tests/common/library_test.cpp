// Whether a library file can serve a program, decided on its headers, and
// the line that explains one that cannot. The files are built here: a
// program of the other architecture cannot run on this machine, but its
// decision can be shown.
#include "platform/library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

using platform::library::Finding;
using platform::library::Machine;
using Kind = platform::library::Finding::Kind;

// Values for the PE file header. The four machine codes go into its machine field, one at a time;
// kDll and kExecutable are bits of its characteristics and are combined, giving 0x2002 for a
// library.
constexpr uint16_t kI386 = 0x014C;
constexpr uint16_t kAmd64 = 0x8664;
constexpr uint16_t kArm64 = 0xAA64;
constexpr uint16_t kArmThumb = 0x01C4;
constexpr uint16_t kDll = 0x2000;
constexpr uint16_t kExecutable = 0x0002;

// Writes the lowest byte first: 0x014C with width 2 becomes 4C 01. It overwrites in place and
// never grows the string, so offset + width must lie within it.
void PutLittleEndian(std::string* bytes, size_t offset, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) (*bytes)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The headers of a Windows executable: the MS-DOS stub pointing at the PE
// signature, then the file header with its machine and characteristics.
std::string Headers(uint16_t machine, uint16_t characteristics = kDll | kExecutable, uint32_t peOffset = 0x80) {
  // Everything not written below stays zero, so a test file differs from the others only in the
  // fields its caller chose.
  std::string bytes(0x200, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  PutLittleEndian(&bytes, 0x3C, peOffset, 4);
  // The 24 bytes are the 4-byte signature and the 20-byte file header. An offset such as 0x1000
  // does not fit in the 0x200 bytes, so only the stub with its pointer is written, which gives the
  // test a file whose pointer leads past its end.
  if (static_cast<size_t>(peOffset) + 24 <= bytes.size()) {
    // The length 4 keeps the two zero bytes of the signature; replacing four bytes by four leaves
    // later offsets unchanged.
    bytes.replace(peOffset, 4, std::string("PE\0\0", 4));
    PutLittleEndian(&bytes, peOffset + 4, machine, 2);
    // The characteristics are the last two bytes of the file header: 4 for the signature plus 18
    // gives 22.
    PutLittleEndian(&bytes, peOffset + 22, characteristics, 2);
  }
  return bytes;
}

// Used for failure messages only. Unknown leaves the switch and shares the final return with
// values outside the enumeration.
std::string Name(Machine machine) {
  switch (machine) {
    case Machine::X86:
      return "x86";
    case Machine::X64:
      return "x64";
    case Machine::Arm64:
      return "arm64";
    case Machine::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace

TEST(LibraryHeaders, ALibraryServesOnlyAProgramOfItsOwnArchitecture) {
  struct Case {
    const char* file;
    std::string bytes;
    Machine program;
    Kind kind;
    Machine machine;
  };
  // The 32-bit ARM rows show that a code without a Machine value of its own still counts as
  // another architecture. In the last two rows the machine matches the program, so the missing
  // kDll bit alone decides the result.
  const Case cases[] = {
      {"i386 library", Headers(kI386), Machine::X86, Kind::Fits, Machine::X86},
      {"i386 library", Headers(kI386), Machine::X64, Kind::OtherMachine, Machine::X86},
      {"amd64 library", Headers(kAmd64), Machine::X64, Kind::Fits, Machine::X64},
      {"amd64 library", Headers(kAmd64), Machine::X86, Kind::OtherMachine, Machine::X64},
      {"arm64 library", Headers(kArm64), Machine::Arm64, Kind::Fits, Machine::Arm64},
      {"arm64 library", Headers(kArm64), Machine::X64, Kind::OtherMachine, Machine::Arm64},
      {"arm64 library", Headers(kArm64), Machine::X86, Kind::OtherMachine, Machine::Arm64},
      {"32-bit ARM library", Headers(kArmThumb), Machine::X64, Kind::OtherMachine, Machine::Unknown},
      {"32-bit ARM library", Headers(kArmThumb), Machine::X86, Kind::OtherMachine, Machine::Unknown},
      {"i386 program, no library", Headers(kI386, kExecutable), Machine::X86, Kind::NotALibrary, Machine::X86},
      {"amd64 program, no library", Headers(kAmd64, kExecutable), Machine::X64, Kind::NotALibrary, Machine::X64},
  };
  for (const Case& c : cases) {
    const Finding finding = platform::library::Judge(c.bytes, c.program);
    EXPECT_EQ(finding.kind, c.kind) << c.file << " for an " << Name(c.program) << " program";
    // The machine is compared only for a mismatch; in the other rows the last column is not
    // checked.
    if (c.kind == Kind::OtherMachine) {
      EXPECT_EQ(finding.machine, c.machine) << c.file << " for an " << Name(c.program) << " program";
    }
  }
}

// A file that is no executable serves no program, whatever its architecture.
TEST(LibraryHeaders, AFileThatIsNoExecutableServesNoProgram) {
  const std::string pe = Headers(kI386);
  // Differs from the valid headers in the signature alone, at the default offset 0x80, so nothing
  // else can cause the refusal.
  std::string notPe = pe;
  notPe.replace(0x80, 4, std::string("NE\0\0", 4));
  // Each entry breaks at a different depth. The cut at 0x20 falls before the pointer at 0x3C; the
  // cut at 0x80 + 10 leaves the machine readable but not the characteristics, which start at 0x80
  // + 22. For the offset 0xFFFFFFF0, adding 24 in 32 bits wraps to 8, which a careless range check
  // would accept.
  const std::pair<const char*, std::string> files[] = {
      {"garbage", "This is no library at all, just some text of enough length to fill a stub.\n"},
      {"garbage", std::string(0x200, '\xFF')},
      {"empty", std::string()},
      {"stub cut short", pe.substr(0, 0x20)},
      {"file header cut short", pe.substr(0, 0x80 + 10)},
      {"PE offset beyond the file", Headers(kI386, kDll, 0x1000)},
      {"PE offset wrapping around", Headers(kI386, kDll, 0xFFFFFFF0u)},
      {"no PE signature", notPe},
  };
  // The entries made from headers carry the i386 code, so with the x86 program the architecture
  // fits and only the damage can explain the refusal. The other two programs show that damage is
  // reported before a mismatch of architecture.
  for (const Machine program : {Machine::X86, Machine::X64, Machine::Arm64}) {
    for (const auto& [file, bytes] : files) {
      EXPECT_EQ(platform::library::Judge(bytes, program).kind, Kind::NotALibrary)
          << file << " for an " << Name(program) << " program";
    }
  }
}

TEST(LibraryHeaders, TheMachineFieldIsKeptAsFound) {
  // ARM Thumb becomes Machine::Unknown, so the raw code is the only thing left that identifies it;
  // the explanation prints it.
  EXPECT_EQ(platform::library::Judge(Headers(kArmThumb), Machine::X64).machineCode, kArmThumb);
  EXPECT_EQ(platform::library::Judge(Headers(kI386), Machine::X64).machineCode, kI386);
}

TEST(LibraryExplanation, OneLineNamesTheLibraryItsArchitectureAndTheBundleToUse) {
  struct Case {
    Finding finding;
    Machine program;
    std::string line;
  };
  // Builds a finding directly, without headers or a file on disk, so the wording is tested apart
  // from the judging. Rows that have no machine code or reason pass 0 or an empty text.
  const auto finding = [](Kind kind, Machine machine, uint16_t code, std::string reason) {
    Finding f;
    f.kind = kind;
    f.file = "mbfmt1.dll";
    f.machine = machine;
    f.machineCode = code;
    f.reason = std::move(reason);
    return f;
  };
  // The bundle named follows the library's architecture, not the program's: an x86 library met by
  // an x64 program asks for windows-x86. Arm64 and unknown machines have no bundle and get the
  // advice to install other libraries; an unknown one is shown by its code, 0x01C4 printed as
  // 0x01c4. A reason is placed between the colon and the full stop, so it brings no full stop of
  // its own. A library that fits gives an empty text.
  const Case cases[] = {
      {finding(Kind::OtherMachine, Machine::X86, kI386, ""), Machine::X64,
       "ERROR:  mbfmt1.dll is a 32-bit (x86) library; this program is 64-bit (x64): use the znweb windows-x86 "
       "bundle.  Nothing was changed.\n"},
      {finding(Kind::OtherMachine, Machine::X64, kAmd64, ""), Machine::X86,
       "ERROR:  mbfmt1.dll is a 64-bit (x64) library; this program is 32-bit (x86): use the znweb windows-x64 "
       "bundle.  Nothing was changed.\n"},
      {finding(Kind::OtherMachine, Machine::Arm64, kArm64, ""), Machine::X64,
       "ERROR:  mbfmt1.dll is a 64-bit ARM (arm64) library; this program is 64-bit (x64): no znweb bundle is "
       "built for it; install the product's x64 or x86 libraries.  Nothing was changed.\n"},
      {finding(Kind::OtherMachine, Machine::Unknown, kArmThumb, ""), Machine::X86,
       "ERROR:  mbfmt1.dll is a library for another architecture (machine 0x01c4); this program is 32-bit "
       "(x86): no znweb bundle is built for it; install the product's x64 or x86 libraries.  Nothing was "
       "changed.\n"},
      {finding(Kind::NotALibrary, Machine::Unknown, 0, "it is cut short"), Machine::X64,
       "ERROR:  The product library mbfmt1.dll is not a Windows library: it is cut short.  Nothing was changed.\n"},
      {finding(Kind::NotFound, Machine::Unknown, 0, ""), Machine::X64,
       "ERROR:  The product library mbfmt1.dll cannot be found beside this program, in the system folders or on "
       "PATH.  Nothing was changed.\n"},
      {finding(Kind::CannotLoad, Machine::Unknown, 0, "it lacks the function of ordinal 75"), Machine::X64,
       "ERROR:  The product library mbfmt1.dll cannot be loaded: it lacks the function of ordinal 75.  Nothing "
       "was changed.\n"},
      {finding(Kind::Fits, Machine::X64, kAmd64, ""), Machine::X64, ""},
  };
  for (const Case& c : cases) {
    // Compares the whole text, including the double blanks and the line end, so any change of
    // wording must be made here too.
    EXPECT_EQ(platform::library::Explain(c.finding, c.program), c.line);
  }
}
