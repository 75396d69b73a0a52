#include "tests/e2e/sandbox_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/service.h"
#include "platform/tests/stand_in_machine.h"
#include "qxsetup/keys.h"
#include "sandbox/lib/computername.h"
#include "sandbox/lib/sandbox.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A registry string without the terminating zero it was stored with.
std::optional<std::string> RegistryText(const char* key, const char* value, platform::registry::View view) {
  auto raw = platform::registry::ReadValue(key, value, view);
  if (!raw) return std::nullopt;
  while (!raw->empty() && raw->back() == '\0') raw->pop_back();
  return raw;
}

std::string WithoutCarriageReturns(std::string text) {
  std::string::size_type at = 0;
  while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
  return text;
}

}  // namespace

std::string Shown(const std::string& text) { return "\n" + text + "\n"; }

Sandbox::Sandbox(const std::string& createArgs, const std::string& folder)
    : root_(folder.empty() ? dir_.Path() : dir_.Path() + "/" + folder) {
  // The sandbox names the computer only where the machine is a stand-in; a
  // real Windows keeps its own name, which the tests then expect.
  const std::string computerName = platform::testonly::OnStandInMachine() ? "--computer-name WEB01 " : "";
  const auto created = Tool("create " + Quoted(Dir()) + " " + computerName + createArgs);
  EXPECT_EQ(created.exitCode, 0u) << created.err;
  // The variables qx-sandbox prints are the programs' environment.
  std::istringstream lines(created.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    env_.push_back(std::make_unique<qxtest::ScopedEnv>(line.substr(0, eq), line.substr(eq + 1)));
  }
  const auto password = Tool("admin-password " + Quoted(Dir()), kAdminPassword + "\n");
  EXPECT_EQ(password.exitCode, 0u) << password.err;
  StartManager();
}

Sandbox::~Sandbox() {
  // Leave no service behind for the next test.
  uint32_t error = 0;
  if (auto manager = platform::service::Manager::Open(&error)) {
    if (auto service = manager->OpenExisting(qx::kServiceName, &error)) {
      service->Stop();
      service->Delete();
    }
  }
  AwaitServiceRemoval();
  StopManager();
  // No later test on this machine may find a product in the other view.
  platform::registry::DeleteKeyTree(qx::kServerKey, platform::registry::View::Other);
  platform::registry::DeleteKeyTree(qx::kRuntimeKey, platform::registry::View::Other);
  // The machine's computer name as before, as qx-sandbox remove gives it
  // back (here without starting one more program per test).
  EXPECT_TRUE(sandbox::RestoreComputerName(Dir()));
}

// A deleted service goes once its process has ended, and Wine's manager
// removes it only at the next look after that: a service still stopping
// would otherwise be found, stopped, by the next test. A service that goes
// on running (one told to ignore the stop) is not waited for.
void Sandbox::AwaitServiceRemoval() const {
  constexpr int kLooks = 200;
  for (int look = 0; look < kLooks; ++look) {
    const std::string state = ServiceState();
    if (state == "absent" || state == "running") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string Sandbox::HostName() const {
  std::string name =
      RegistryText(qx::kComputerNameKey, qx::kComputerNameValue, platform::registry::View::Native).value_or("");
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string Sandbox::PathOf(const std::string& relative) const { return Dir() + "/" + relative; }

platform::capture::Output Sandbox::Run(const std::string& program, const std::string& args,
                                       const std::string& input) const {
  const std::string line = Quoted(qxtest::BinDir() + "/" + program) + " " + args;
  auto output = platform::capture::Run(line, input);
  // Wine's process creation fails now and then on a busy machine (an
  // internal error); a second try tells that from a program that cannot
  // start at all.
  if (!output) output = platform::capture::Run(line, input);
  EXPECT_TRUE(output.has_value()) << program << " could not be started";
  if (!output) return platform::capture::Output{255, "", ""};
  // Text written in text mode: the same lines on every platform.
  output->out = WithoutCarriageReturns(output->out);
  output->err = WithoutCarriageReturns(output->err);
  return *output;
}

std::optional<platform::process::Process> Sandbox::Start(const std::string& program, const std::string& args) const {
  return platform::process::Process::Start(Quoted(qxtest::BinDir() + "/" + program) + " " + args);
}

void Sandbox::StartManager() const { Tool("manager start " + Quoted(Dir())); }
void Sandbox::StopManager() const { Tool("manager stop " + Quoted(Dir())); }

std::optional<std::string> Sandbox::Configured(platform::registry::View view) const {
  return RegistryText(qx::kServerKey, "Configured", view);
}

void Sandbox::SetConfigured(const std::string& key, const std::string& text, platform::registry::View view) const {
  platform::registry::WriteString(key, "Configured", text, view);
}

std::optional<std::string> Sandbox::Read(const std::string& relative) const {
  return platform::files::ReadAll(PathOf(relative));
}

void Sandbox::Write(const std::string& relative, const std::string& content) const {
  platform::files::CreateDirectories(fs::u8path(PathOf(relative)).parent_path().u8string());
  platform::files::WriteAtomically(PathOf(relative), content);
}

void Sandbox::Edit(const std::string& relative, const std::string& from, const std::string& to) const {
  std::string content = Read(relative).value_or("");
  const auto at = content.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << relative;
  content.replace(at, from.size(), to);
  Write(relative, content);
}

void Sandbox::Control(const std::string& tool, const std::string& lines) const {
  Write("control/" + tool + ".ctl", lines);
}

std::vector<std::vector<std::string>> Sandbox::Runs(const std::string& tool) const {
  return sandbox::LoggedRuns(Dir(), tool);
}

std::string Sandbox::ServiceState() const { return sandbox::ServiceState(qx::kServiceName); }

std::string Sandbox::Authorization() const { return Tool("authz list " + Quoted(Dir())).out; }

std::vector<std::string> Sandbox::FilesHolding(const std::string& secret) const {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::u8path(Dir()))) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), fs::u8path(Dir())).generic_u8string();
    if (relative.rfind("logs/", 0) == 0) continue;
    const auto content = platform::files::ReadAll(entry.path().u8string());
    if (content && content->find(secret) != std::string::npos) found.push_back(relative);
  }
  return found;
}

}  // namespace e2e
