// Stand-in for the runtime's configuration tool "rkconf.exe":
//   rkconf.exe -f FILE setentry STANZA ENTRY VALUE
// sets the entry in the stanza file in place. control/rkconf.exe.ctl:
// "exit=N" answers N and does nothing; "exit.<entry>=N" does so for one entry.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sandbox/common/sandbox.h"
#include "sandbox/common/stanzaedit.h"

namespace {

constexpr const char* kTool = "rkconf.exe";

struct Request {
  std::string file, stanza, entry, value;
};

std::optional<Request> Parse(const std::vector<std::string>& args) {
  if (args.size() != 6 || args[0] != "-f" || args[2] != "setentry") return std::nullopt;
  return Request{args[1], args[3], args[4], args[5]};
}

// The key file password is the one secret this tool is handed.
void LogRun(const std::vector<std::string>& args) {
  auto logged = args;
  if (logged.size() == 6 && logged[4] == "ssl-keyfile-pwd") logged[5] = "******";
  sandbox::LogArgumentList(kTool, logged);
}

// Like the product's tool, it leaves no lock file beside the stanza file: the
// setup programs run it one entry at a time.
int SetEntry(const Request& request) {
  const std::optional<std::string> content = platform::files::ReadAll(request.file);
  if (!content || !platform::files::WriteAtomically(
                      request.file, sandbox::SetStanzaEntry(*content, request.stanza, request.entry, request.value))) {
    std::fprintf(stderr, "rkconf.exe: cannot update %s\n", request.file.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = sandbox::Arguments(argc, argv);
  LogRun(args);
  if (const auto code = sandbox::ControlExitCode(kTool, "exit")) return *code;
  const auto request = Parse(args);
  if (!request) {
    std::fprintf(stderr, "usage: rkconf.exe -f FILE setentry STANZA ENTRY VALUE\n");
    return 2;
  }
  if (const auto code = sandbox::ControlExitCode(kTool, "exit." + request->entry)) return *code;
  return SetEntry(*request);
}
