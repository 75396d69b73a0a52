// The sandbox's administrator account, checked by the stand-in management
// server (for the stand-in administration library) and by the stand-in tools
// that log in. Only a salted PBKDF2 hash of the password is kept
// (DIR/manager/admin.pwd: salt, iteration count and hash); the password
// itself is never written anywhere.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace sandbox {

// Slow enough to make guessing expensive. Tests that log in often may store
// a smaller count; the count is kept beside the hash.
constexpr uint32_t kAdministratorHashIterations = 100000;

// Replaces the administrator's password hash below the sandbox folder
// `root`. False when the hash or the write failed.
bool SetAdministratorPassword(const std::string& root, const std::string& password,
                              uint32_t iterations = kAdministratorHashIterations);

// True when `user` names the administrator the way the runtime's tools take
// it ("sec_master" or the DN "cn=SecurityMaster,secAuthority=Default") and
// `password` matches the stored hash. False for anything else, a missing or
// damaged store included.
bool VerifyAdministrator(const std::string& root, const std::string& user, const std::string& password);

// Writes a fresh secret for the management server and the administration
// library below the sandbox folder `root` (rkadmin::manager::SecretFile),
// readable by administrators only. False when it could not be made.
bool MakeManagerSecret(const std::string& root);

// The management server's side of a login (product/rkadminapi/handshake/
// manager.h): it greets a hello with a nonce of its own and a proof of the
// sandbox's secret, and answers a login only when the request proves the
// secret and names a nonce it handed out and has not seen used: accepted
// for the administrator as the sandbox's user registry knows it
// (authz::IsAdministratorLogin) with the right password, refused otherwise.
// Anything else, a missing secret included, is refused without a proof.
class ManagerConversations {
 public:
  explicit ManagerConversations(std::string root);
  std::string Answer(const std::string& request);

 private:
  std::string GreetingFor(const std::string& secret, const std::string& libraryNonce);
  std::string VerdictOn(const std::string& secret, const std::string& request);
  bool TakeNonce(const std::string& serverNonce);

  std::string root_;
  // Handed out and not used yet, oldest first; a client that never comes
  // back does not make the list grow.
  std::deque<std::string> outstanding_;
};

// Registers the server's identity that a tool was given as its name
// (`label`, "sendrald/host1") in the sandbox's user registry, or with
// `registered` false removes it (and its memberships and ACL entries). True
// when the database holds the wanted state.
bool SetServerIdentity(const std::string& root, const std::string& label, bool registered);

}  // namespace sandbox
