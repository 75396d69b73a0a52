#include "sandbox/lib/adminstore.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

#include "platform/crypto.h"
#include "platform/files.h"
#include "platform/random.h"
#include "product/rkadminapi/handshake/manager.h"
#include "product/rkadminapi/store/authzdb.h"

namespace sandbox {
namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr const char* kUser = "sec_master";
constexpr const char* kUserDn = "cn=SecurityMaster,secAuthority=Default";
// Greetings answered whose login has not come yet.
constexpr std::size_t kOutstandingNonces = 16;

struct StoredHash {
  uint32_t iterations = 0;
  std::string salt;
  std::string hash;
};

std::string StorePath(const std::string& root) { return root + "/manager/admin.pwd"; }

std::optional<StoredHash> ParseStore(const std::string& content) {
  std::istringstream fields(content);
  std::string scheme, saltHex, hashHex;
  unsigned long iterations = 0;
  // The upper bound keeps the cast below from wrapping: where unsigned long has 64 bits,
  // 4294967297 would otherwise become a count of 1.
  if (!(fields >> scheme >> iterations >> saltHex >> hashHex) || scheme != kScheme || iterations == 0 ||
      iterations > UINT32_MAX) {
    return std::nullopt;
  }
  const auto salt = platform::crypto::FromHex(saltHex);
  const auto hash = platform::crypto::FromHex(hashHex);
  // VerifyPassword derives as many bytes as the stored hash has, so an empty hash would leave
  // nothing to tell passwords apart by.
  if (!salt || !hash || hash->empty()) return std::nullopt;
  return StoredHash{static_cast<uint32_t>(iterations), *salt, *hash};
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Passing a negative char to tolower is undefined, hence the casts to unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The short name must match exactly while the DN may differ in case: "SEC_MASTER" is refused,
// "CN=securitymaster,secauthority=default" is taken.
bool IsAdministrator(const std::string& user) { return user == kUser || EqualsIgnoringCase(user, kUserDn); }

bool VerifyPassword(const std::string& root, const std::string& password) {
  const auto content = platform::files::ReadAll(StorePath(root));
  if (!content) return false;
  const auto stored = ParseStore(*content);
  if (!stored) return false;
  // Count and length come from the store, not from the constants, so a hash stored with a smaller
  // count still verifies.
  const auto hash = platform::crypto::Pbkdf2Sha256(password, stored->salt, stored->iterations, stored->hash.size());
  return hash && platform::crypto::ConstantTimeEqual(*hash, stored->hash);
}

bool IsLoginOfAdministrator(const std::string& root, const std::string& user) {
  const auto database = rkadmin::authz::Load(root);
  return database && rkadmin::authz::IsAdministratorLogin(database->registry, user);
}

}  // namespace

bool SetAdministratorPassword(const std::string& root, const std::string& password, uint32_t iterations) {
  // Salt and hash are both ready before the file is touched, so a failure in either leaves the
  // earlier password in force.
  std::string salt(kSaltBytes, '\0');
  if (!platform::FillRandom(salt.data(), salt.size())) return false;
  const auto hash = platform::crypto::Pbkdf2Sha256(password, salt, iterations, kHashBytes);
  if (!hash) return false;
  if (platform::files::CreateDirectories(root + "/manager") != 0) return false;
  const std::string content = std::string(kScheme) + " " + std::to_string(iterations) + " " +
                              platform::crypto::ToHex(salt) + " " + platform::crypto::ToHex(*hash) + "\n";
  return platform::files::WriteAtomically(StorePath(root), content);
}

bool VerifyAdministrator(const std::string& root, const std::string& user, const std::string& password) {
  return IsAdministrator(user) && VerifyPassword(root, password);
}

bool MakeManagerSecret(const std::string& root) {
  const auto text = rkadmin::manager::NewSecretText();
  if (!text || platform::files::CreateDirectories(root + "/manager") != 0) return false;
  return platform::files::WriteSecretAtomically(rkadmin::manager::SecretFile(root), *text);
}

ManagerConversations::ManagerConversations(std::string root) : root_(std::move(root)) {}

std::string ManagerConversations::Answer(const std::string& request) {
  // Read again for each request, so a replaced secret counts from the next request on.
  const auto secret = rkadmin::manager::ReadSecret(root_);
  if (!secret) return rkadmin::manager::kRefused;
  if (const auto libraryNonce = rkadmin::manager::ParseHelloRequest(request)) {
    return GreetingFor(*secret, *libraryNonce);
  }
  return VerdictOn(*secret, request);
}

std::string ManagerConversations::GreetingFor(const std::string& secret, const std::string& libraryNonce) {
  const auto serverNonce = rkadmin::manager::NewNonce();
  if (!serverNonce) return rkadmin::manager::kRefused;
  const std::string greeting = rkadmin::manager::Greeting(secret, {libraryNonce, *serverNonce});
  // With 16 nonces waiting, the next greeting drops the oldest, and a login that still names that
  // one is refused.
  if (outstanding_.size() == kOutstandingNonces) outstanding_.pop_front();
  outstanding_.push_back(*serverNonce);
  return greeting;
}

std::string ManagerConversations::VerdictOn(const std::string& secret, const std::string& request) {
  const auto attempt = rkadmin::manager::OpenLoginRequest(secret, request);
  // The nonce is spent before the password is checked, so after a wrong password the client needs
  // a new hello. A request that cannot be opened spends none.
  if (!attempt || !TakeNonce(attempt->nonces.server)) return rkadmin::manager::kRefused;
  const bool accepted =
      IsLoginOfAdministrator(root_, attempt->login.user) && VerifyPassword(root_, attempt->login.password);
  // A wrong user or password still gets a verdict made with the secret and both nonces, unlike the
  // plain kRefused above.
  return rkadmin::manager::Verdict(secret, attempt->nonces, accepted);
}

bool ManagerConversations::TakeNonce(const std::string& serverNonce) {
  const auto found = std::find(outstanding_.begin(), outstanding_.end(), serverNonce);
  if (found == outstanding_.end()) return false;
  outstanding_.erase(found);
  return true;
}

bool SetServerIdentity(const std::string& root, const std::string& label, bool registered) {
  // An unreadable database and one that needs no change both return no text below; this flag, set
  // only once parsing has succeeded, tells them apart.
  bool done = false;
  const bool stored = platform::files::UpdateLocked(
      rkadmin::authz::DatabasePath(root), [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        auto database = current ? rkadmin::authz::Parse(*current) : std::nullopt;
        if (!database) return std::nullopt;
        const std::string principal = rkadmin::authz::ServerPrincipal(database->registry, label);
        done = true;
        const bool changed = registered ? rkadmin::authz::AddUser(*database, principal)
                                        : rkadmin::authz::RemoveUser(*database, principal);
        if (!changed) return std::nullopt;
        return rkadmin::authz::Serialize(*database);
      });
  return stored && done;
}

}  // namespace sandbox
