#include "product/rkadminapi/backend.h"

#include <chrono>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/registry.h"
#include "product/rkadminapi/handshake/manager.h"

namespace rkadmin {
namespace {

// The manager runs on this machine: a refused connection comes back at once,
// so the limit only matters for a manager that hangs.
constexpr std::chrono::milliseconds kConnectLimit{2000};
// The manager hashes the password before it answers, which takes a moment
// (longer on a slow or busy machine); it answers one client at a time, so a
// greeting may wait for another client's login.
constexpr std::chrono::milliseconds kLoginLimit{10000};

// The folder holding `path`, with trailing separators ignored.
std::optional<std::string> ParentFolder(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const auto separator = path.find_last_of("/\\");
  if (separator == std::string::npos || separator == 0) return std::nullopt;
  return path.substr(0, separator);
}

// The runtime's installation key: the library belongs to the runtime and
// knows its own key.
constexpr const char* kRuntimeKey = "SOFTWARE\\Quenmar\\Orvelle Runtime\\4.1";

// The runtime's "Path" in the view its installer wrote it into.
std::optional<std::string> RuntimePath() {
  auto path = platform::registry::ReadValue(kRuntimeKey, "Path", platform::registry::ViewHolding(kRuntimeKey));
  if (!path) return std::nullopt;
  // The stored string may carry its terminating zero.
  const auto end = path->find('\0');
  if (end != std::string::npos) path->erase(end);
  if (path->empty()) return std::nullopt;
  return path;
}

Outcome NoAddress() { return Failure(kUnavailable, "The management server's address is not known."); }

Outcome NotAnswering(const manager::Address& address) {
  return Failure(kUnavailable,
                 "The management server at " + address.host + ":" + std::to_string(address.port) + " does not answer.");
}

Outcome NotGenuine(const manager::Address& address) {
  return Failure(kUnavailable, "The server at " + address.host + ":" + std::to_string(address.port) +
                                   " cannot prove that it is this installation's management server.");
}

Outcome NoSecret() {
  return Failure(kUnavailable, "The management server's key cannot be read, so the server cannot be trusted.");
}

Outcome NoRandom() { return Failure(kUnavailable, "The system's random source failed."); }

// Says nothing of which of the two was wrong.
Outcome Refused() { return Failure(kRefused, "Authentication failed: the user name or the password is not valid."); }

}  // namespace

Outcome Success(bool changed) { return Outcome{1, kNone, std::string(), changed}; }

Outcome Failure(Reason reason, std::string message) { return Outcome{0, reason, std::move(message), false}; }

std::optional<std::string> FindSandbox() {
  const auto configured = platform::env::Get("QX_SANDBOX");
  if (configured) return platform::files::NativePath(*configured);
  const auto runtime = RuntimePath();
  if (!runtime) return std::nullopt;
  return ParentFolder(platform::files::NativePath(*runtime));
}

Outcome CheckManager(const std::string& root) {
  const auto address = manager::ReadAddress(root);
  if (!address) return NoAddress();
  if (!platform::net::CanConnect(address->host, address->port, kConnectLimit)) return NotAnswering(*address);
  return Success(false);
}

Outcome CheckLogin(const std::string& root, const char* user, const char* password) {
  if (user == nullptr || password == nullptr) {
    const Outcome reached = CheckManager(root);
    return reached.value == 1 ? Refused() : reached;
  }
  const auto address = manager::ReadAddress(root);
  if (!address) return NoAddress();
  const auto secret = manager::ReadSecret(root);
  if (!secret) return NoSecret();
  const auto libraryNonce = manager::NewNonce();
  if (!libraryNonce) return NoRandom();
  const auto greeting =
      platform::net::Exchange(address->host, address->port, manager::HelloRequest(*libraryNonce), kLoginLimit);
  // A server that hangs up without a word has not answered either.
  if (!greeting || greeting->empty()) return NotAnswering(*address);
  const auto serverNonce = manager::CheckGreeting(*secret, *libraryNonce, *greeting);
  // Only now, the server known to hold the secret, does the password leave,
  // and then sealed: a listener that took the port since learns nothing.
  if (!serverNonce) return NotGenuine(*address);
  const manager::Nonces nonces{*libraryNonce, *serverNonce};
  const std::string request = manager::LoginRequest(*secret, nonces, {user, password});
  const auto answer = platform::net::Exchange(address->host, address->port, request, kLoginLimit);
  if (!answer || answer->empty()) return NotAnswering(*address);
  const auto accepted = manager::CheckVerdict(*secret, nonces, *answer);
  if (!accepted) return NotGenuine(*address);
  return *accepted ? Success(false) : Refused();
}

Outcome Apply(const std::string& root, const std::function<Outcome(authz::Database&)>& change) {
  Outcome outcome = CheckManager(root);
  if (outcome.value != 1) return outcome;
  const bool stored = platform::files::UpdateLocked(
      authz::DatabasePath(root), [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        if (!current) {
          outcome = Failure(kStorage, "The authorization database is missing.");
          return std::nullopt;
        }
        auto database = authz::Parse(*current);
        if (!database) {
          outcome = Failure(kStorage, "The authorization database is damaged.");
          return std::nullopt;
        }
        outcome = change(*database);
        if (!outcome.changed) return std::nullopt;
        return authz::Serialize(*database);
      });
  if (!stored) return Failure(kStorage, "The authorization database cannot be read or written.");
  return outcome;
}

}  // namespace rkadmin
