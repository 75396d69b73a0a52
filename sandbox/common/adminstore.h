// The sandbox's administrator account, checked by the stand-in management
// server (for the stand-in administration library) and by the stand-in tools
// that log in. Only a salted PBKDF2 hash of the password is kept
// (DIR/manager/admin.pwd: salt, iteration count and hash); the password
// itself is never written anywhere.
#pragma once

#include <cstdint>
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

// The management server's answer to one request (product/rkadminapi/store/
// manager.h): accepted for a login request that names the administrator as
// the sandbox's user registry knows it (authz::IsAdministratorLogin) with
// the right password, refused for any other request.
std::string AnswerManagerRequest(const std::string& root, const std::string& request);

// Registers the server's identity that a tool was given as its name
// (`label`, "sendrald/host1") in the sandbox's user registry, or with
// `registered` false removes it (and its memberships and ACL entries). True
// when the database holds the wanted state.
bool SetServerIdentity(const std::string& root, const std::string& label, bool registered);

}  // namespace sandbox
