#include "product/rkadminapi/store.h"

#include <chrono>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/registry.h"
#include "qxsetup/keys.h"
#include "sandbox/common/sandbox.h"

namespace rkadmin {
namespace {

// The manager runs on this machine: a refused connection comes back at once,
// so the limit only matters for a manager that hangs.
constexpr std::chrono::milliseconds kConnectLimit{2000};

// The folder holding `path`, with trailing separators ignored.
std::optional<std::string> ParentFolder(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const auto separator = path.find_last_of("/\\");
  if (separator == std::string::npos || separator == 0) return std::nullopt;
  return path.substr(0, separator);
}

// The runtime key as its installer left it: in the own registry view, else
// in the other one.
std::optional<std::string> RuntimePath() {
  using platform::registry::View;
  auto path = platform::registry::ReadValue(qx::kRuntimeKey, "Path", View::Native);
  if (!path && !platform::registry::KeyExists(qx::kRuntimeKey, View::Native)) {
    path = platform::registry::ReadValue(qx::kRuntimeKey, "Path", View::Other);
  }
  if (!path) return std::nullopt;
  // The stored string may carry its terminating zero.
  const auto end = path->find('\0');
  if (end != std::string::npos) path->erase(end);
  if (path->empty()) return std::nullopt;
  return path;
}

}  // namespace

Outcome Success(bool changed) { return Outcome{1, kNone, std::string(), changed}; }

Outcome Failure(Reason reason, std::string message) { return Outcome{0, reason, std::move(message), false}; }

std::optional<std::string> FindSandbox() {
  const auto configured = platform::env::Get("QX_SANDBOX");
  if (configured && !configured->empty()) return platform::files::NativePath(*configured);
  const auto runtime = RuntimePath();
  if (!runtime) return std::nullopt;
  return ParentFolder(platform::files::NativePath(*runtime));
}

Outcome CheckManager(const std::string& root) {
  const auto address = sandbox::ReadManagerAddress(root);
  if (!address) return Failure(kUnavailable, "The management server's address is not known.");
  if (!platform::net::CanConnect(address->host, address->port, kConnectLimit)) {
    return Failure(kUnavailable, "The management server at " + address->host + ":" + std::to_string(address->port) +
                                     " does not answer.");
  }
  return Success(false);
}

Outcome Apply(const std::string& root, const std::function<Outcome(sandbox::authz::Database&)>& change) {
  Outcome outcome = CheckManager(root);
  if (outcome.value != 1) return outcome;
  const bool stored = platform::files::UpdateLocked(
      sandbox::authz::DatabasePath(root), [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        auto database = current ? sandbox::authz::Parse(*current) : sandbox::authz::Fresh();
        if (!database) {
          outcome = Failure(kStorage, "The authorization database is damaged.");
          return std::nullopt;
        }
        outcome = change(*database);
        if (!outcome.changed) return std::nullopt;
        return sandbox::authz::Serialize(*database);
      });
  if (!stored) return Failure(kStorage, "The authorization database cannot be read or written.");
  return outcome;
}

}  // namespace rkadmin
