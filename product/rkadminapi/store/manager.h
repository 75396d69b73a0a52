// What the stand-in administration library and the sandbox's stand-in
// management server agree on: where the server listens, and how a login is
// asked for and answered. The server checks the password; the library only
// passes it on, so the password hash never leaves the server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rkadmin::manager {

struct Address {
  std::string host;
  uint16_t port = 0;
};

// The file below the sandbox folder `root` that holds the address:
// "HOST PORT" (manager/port).
std::string AddressFile(const std::string& root);
// The address file's text.
std::string AddressText(const Address& address);
// The recorded address; empty optional when the file is missing or malformed.
std::optional<Address> ReadAddress(const std::string& root);

struct Login {
  std::string user;
  std::string password;
};

// A login request: the user and the password as they were given. They come
// from C strings, so a NUL can separate them.
std::string LoginRequest(const Login& login);
// Empty optional when `request` is not a login request.
std::optional<Login> ParseLoginRequest(const std::string& request);

// The server's answers to a login request.
constexpr const char* kAccepted = "accepted";
constexpr const char* kRefused = "refused";

}  // namespace rkadmin::manager
