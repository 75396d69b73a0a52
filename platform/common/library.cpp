// What does not depend on the system: reading a file's headers, and the
// line that explains a library that does not fit.
#include "platform/library.h"

#include <cstdio>
#include <utility>

namespace platform::library {

namespace {

// The offsets of the Windows executable format (MS-DOS stub, then the PE
// signature and the file header) that the judgement needs.
constexpr size_t kStubSize = 0x40;
// This four-byte field ends at 0x40, exactly the stub size, so a file that passes the stub check
// holds all of it.
constexpr size_t kPeOffsetField = 0x3C;
constexpr size_t kFileHeaderSize = 20;

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMachineArm64 = 0xAA64;
constexpr uint16_t kCharacteristicDll = 0x2000;

// Builds the number byte by byte, so the byte order of the running machine does not matter: 4C 01
// with width 2 gives 0x014C. The caller must have checked that offset + width lies within `bytes`;
// a width above 4 would not fit the result.
uint32_t LittleEndian(std::string_view bytes, size_t offset, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

Machine MachineOf(uint16_t code) {
  switch (code) {
    case kMachineI386:
      return Machine::X86;
    case kMachineAmd64:
      return Machine::X64;
    case kMachineArm64:
      return Machine::Arm64;
    default:
      return Machine::Unknown;
  }
}

Finding NotALibrary(std::string reason) {
  Finding finding;
  finding.kind = Finding::Kind::NotALibrary;
  finding.reason = std::move(reason);
  return finding;
}

// "32-bit (x86)"; empty for an architecture without a name here.
std::string_view WidthAndName(Machine machine) {
  switch (machine) {
    case Machine::X86:
      return "32-bit (x86)";
    case Machine::X64:
      return "64-bit (x64)";
    case Machine::Arm64:
      return "64-bit ARM (arm64)";
    case Machine::Unknown:
      break;
  }
  return {};
}

// "a 32-bit (x86) library", or "a library for another architecture (machine
// 0x01c4)".
std::string LibraryDescribed(Machine machine, uint16_t code) {
  if (machine != Machine::Unknown) return "a " + std::string(WidthAndName(machine)) + " library";
  // Four hex digits and the terminator need five bytes, as the code has 16 bits.
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(code));
  return std::string("a library for another architecture (machine 0x") + hex + ")";
}

// The release bundle built for the library's architecture, if there is one.
std::string BundleAdvice(Machine library) {
  // The choice follows the library, not the running program: an x86 library met by the x64 program
  // leads to the x86 bundle.
  switch (library) {
    case Machine::X86:
      return ": use the znweb windows-x86 bundle";
    case Machine::X64:
      return ": use the znweb windows-x64 bundle";
    case Machine::Arm64:
    case Machine::Unknown:
      break;
  }
  return ": no znweb bundle is built for it; install the product's x64 or x86 libraries";
}

constexpr std::string_view kNothingChanged = ".  Nothing was changed.\n";

}  // namespace

// Settled when the program is compiled, so an x86 build answers X86 on 64-bit Windows too.
Machine ProgramMachine() {
#if defined(__x86_64__) || defined(_M_X64)
  return Machine::X64;
#elif defined(__i386__) || defined(_M_IX86)
  return Machine::X86;
#elif defined(__aarch64__) || defined(_M_ARM64)
  return Machine::Arm64;
#else
  return Machine::Unknown;
#endif
}

// Walks the headers from the stub to the file header, with each length check ahead of the reads
// that depend on it. The architecture is compared before the DLL flag, so a program file for
// another machine is reported as OtherMachine. The finding's `file` is not filled in here, though
// Explain prints it.
Finding Judge(std::string_view bytes, Machine program) {
  if (bytes.size() < 2 || bytes.substr(0, 2) != "MZ") return NotALibrary("it has no Windows executable header");
  if (bytes.size() < kStubSize) return NotALibrary("it is cut short");
  const uint32_t peOffset = LittleEndian(bytes, kPeOffsetField, 4);
  // The offset comes from the file and can be any 32-bit value. Comparing it with the size first
  // keeps the subtraction from wrapping around. Signature and file header need 24 bytes, so in a
  // 200-byte file the offset may be at most 176.
  if (peOffset > bytes.size() || bytes.size() - peOffset < 4 + kFileHeaderSize) {
    return NotALibrary("it is cut short");
  }
  // The explicit length is needed because the signature ends in two zero bytes, where a plain
  // literal would be cut off.
  if (bytes.substr(peOffset, 4) != std::string_view("PE\0\0", 4)) {
    return NotALibrary("it has no Windows executable header");
  }
  const auto code = static_cast<uint16_t>(LittleEndian(bytes, peOffset + 4, 2));
  // The flags are the last two bytes of the 20-byte file header: with peOffset 128 they lie at 128
  // + 4 + 18 = 150.
  const auto characteristics = static_cast<uint16_t>(LittleEndian(bytes, peOffset + 4 + 18, 2));
  Finding finding;
  finding.machineCode = code;
  finding.machine = MachineOf(code);
  // Without the second test, an unknown library would count as a match for a program of unknown
  // architecture.
  if (finding.machine != program || program == Machine::Unknown) {
    finding.kind = Finding::Kind::OtherMachine;
    return finding;
  }
  if ((characteristics & kCharacteristicDll) == 0) return NotALibrary("it is a program, not a library");
  return finding;
}

// A fitting library gives an empty text; the other kinds listed give a line that ends in
// kNothingChanged.
std::string Explain(const Finding& finding, Machine program) {
  const std::string prefix = "ERROR:  The product library " + finding.file;
  switch (finding.kind) {
    case Finding::Kind::Fits:
      return {};
    case Finding::Kind::OtherMachine:
      return "ERROR:  " + finding.file + " is " + LibraryDescribed(finding.machine, finding.machineCode) +
             "; this program is " + std::string(WidthAndName(program)) + BundleAdvice(finding.machine) +
             std::string(kNothingChanged);
    case Finding::Kind::NotALibrary:
      return prefix + " is not a Windows library: " + finding.reason + std::string(kNothingChanged);
    case Finding::Kind::NotFound:
      return prefix + " cannot be found beside this program, in the system folders or on PATH" +
             std::string(kNothingChanged);
    case Finding::Kind::CannotLoad:
      return prefix + " cannot be loaded: " + finding.reason + std::string(kNothingChanged);
  }
  return {};
}

}  // namespace platform::library
