// qx-sandbox manager start|stop|status DIR: the stand-in management server.
// It answers the stand-in administration library's login requests; a probe
// that can connect to it finds it running.
#include "product/rkadminapi/handshake/manager.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/net.h"
#include "platform/process.h"
#include "sandbox/lib/adminstore.h"
#include "sandbox/qx-sandbox/command.h"

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kConnectLimit{500};
constexpr std::chrono::milliseconds kLook{50};
constexpr std::chrono::seconds kPatience{10};
// How long a client may take to send its request or to take the answer.
constexpr std::chrono::milliseconds kClientLimit{2000};

std::string StopFile(const std::string& dir) { return dir + "/manager/stop"; }
std::string PidFile(const std::string& dir) { return dir + "/manager/pid"; }

bool Answers(const std::string& dir) {
  const auto address = rkadmin::manager::ReadAddress(dir);
  return address && platform::net::CanConnect(address->host, address->port, kConnectLimit);
}

// Looks until the server answers (or no longer answers), for a bounded time.
bool AwaitAnswering(const std::string& dir, bool answering) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (Answers(dir) != answering) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLook);
  }
  return true;
}

int Serve(const std::string& dir) {
  const auto address = rkadmin::manager::ReadAddress(dir);
  if (!address) return 1;
  auto listener = platform::net::Listener::Open(address->host, address->port);
  if (!listener) return 1;
  platform::files::WriteAtomically(PidFile(dir), std::to_string(platform::process::CurrentProcessId()) + "\n");
  // Every connection is answered, one at a time; the one that `stop` makes
  // after writing the stop file wakes the loop up to end.
  sandbox::ManagerConversations conversations(dir);
  const auto answer = [&conversations](const std::string& request) { return conversations.Answer(request); };
  while (listener->AcceptAndAnswer(answer, kClientLimit) && !platform::files::IsRegularFile(StopFile(dir))) {
  }
  platform::files::DeleteFile(PidFile(dir));
  platform::files::DeleteFile(StopFile(dir));
  return 0;
}

int Start(const std::string& dir) {
  if (Answers(dir)) return 0;
  platform::files::DeleteFile(StopFile(dir));
  // No path on either system holds a double quote, so quoting suffices.
  const std::string self = (fs::u8path(platform::files::SelfDirectory()) / "qx-sandbox").u8string();
  platform::process::StartOptions options;
  options.detached = true;
  const auto server = platform::process::Process::Start("\"" + self + "\" manager serve \"" + dir + "\"", options);
  if (!server || !AwaitAnswering(dir, true)) {
    std::fprintf(stderr, "qx-sandbox manager: cannot start the management server of %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

int Stop(const std::string& dir) {
  if (!Answers(dir)) return 0;
  platform::files::WriteAtomically(StopFile(dir), "stop\n");
  if (!AwaitAnswering(dir, false)) {
    std::fprintf(stderr, "qx-sandbox manager: the management server of %s does not stop\n", dir.c_str());
    return 1;
  }
  return 0;
}

int Status(const std::string& dir) {
  const bool running = Answers(dir);
  std::printf("%s\n", running ? "running" : "stopped");
  return running ? 0 : 1;
}

int Manager(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[1].find('"') != std::string::npos) {
    std::fprintf(stderr, "usage: qx-sandbox manager start|stop|status DIR\n");
    return 2;
  }
  const std::string dir = fs::absolute(fs::u8path(args[1])).lexically_normal().u8string();
  const std::string& action = args[0];
  if (action == "start") return Start(dir);
  if (action == "stop") return Stop(dir);
  if (action == "status") return Status(dir);
  if (action == "serve") return Serve(dir);
  std::fprintf(stderr, "usage: qx-sandbox manager start|stop|status DIR\n");
  return 2;
}

}  // namespace

QX_SANDBOX_COMMAND("manager", "manager start|stop|status DIR", Manager);
