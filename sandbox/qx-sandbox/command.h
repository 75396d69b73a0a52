// qx-sandbox is a set of commands; each source file of this folder may add
// one with a static QX_SANDBOX_COMMAND registration.
#pragma once

#include <string>
#include <vector>

namespace sandbox {

struct Command {
  const char* name;                                  // first argument: "create", "manager", "admin-password", ...
  const char* usage;                                 // one line for the usage listing
  int (*run)(const std::vector<std::string>& args);  // args after the name
};

bool RegisterCommand(const Command& command);

}  // namespace sandbox

#define QX_SANDBOX_COMMAND_CAT2(a, b) a##b
#define QX_SANDBOX_COMMAND_CAT(a, b) QX_SANDBOX_COMMAND_CAT2(a, b)
#define QX_SANDBOX_COMMAND(...) \
  static const bool QX_SANDBOX_COMMAND_CAT(qx_sandbox_command_, __LINE__) = ::sandbox::RegisterCommand({__VA_ARGS__})
