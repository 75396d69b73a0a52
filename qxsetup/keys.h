// The Windows registry keys and the service name the programs, the sandbox
// and the tests share.
#pragma once

namespace qx {

// The server's key: its installation path ("Path") and state ("Configured").
constexpr const char* kServerKey = "SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1";
constexpr const wchar_t* kServerKeyW = L"SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1";
// The runtime's key: its installation path and state.
constexpr const char* kRuntimeKey = "SOFTWARE\\Quenmar\\Orvelle Runtime\\4.1";
// The machine's name, value "ComputerName".
constexpr const char* kComputerNameKey = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr const char* kComputerNameValue = "ComputerName";
// The server's Windows service.
constexpr const wchar_t* kServiceName = L"RKWeb";
constexpr const char* kServiceNameA = "RKWeb";

}  // namespace qx
