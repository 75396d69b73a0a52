// Stand-in for the runtime's probe "tlsprobe.exe":
//   tlsprobe.exe -ping -h HOST -p PORT
// exits 0 when a TCP connection to HOST:PORT opens within a few seconds,
// else 1. control/tlsprobe.exe.ctl "exit=N" answers N without probing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net.h"
#include "sandbox/lib/sandbox.h"

namespace {

constexpr const char* kTool = "tlsprobe.exe";
constexpr std::chrono::seconds kPatience{3};

bool ParsePort(const std::string& text, uint16_t* port) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 1 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = sandbox::Arguments(argc, argv);
  sandbox::LogArgumentList(kTool, args);
  if (const auto code = sandbox::ControlExitCode(kTool, "exit")) return *code;
  uint16_t port = 0;
  if (args.size() != 5 || args[0] != "-ping" || args[1] != "-h" || args[3] != "-p" || !ParsePort(args[4], &port)) {
    std::fprintf(stderr, "usage: tlsprobe.exe -ping -h HOST -p PORT\n");
    return 2;
  }
  return platform::net::CanConnect(args[2], port, kPatience) ? 0 : 1;
}
