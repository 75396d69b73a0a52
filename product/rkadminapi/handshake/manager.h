// What the stand-in administration library and the sandbox's stand-in
// management server agree on: where the server listens, and how a login is
// asked for and answered. The server checks the password; the library only
// passes it on, sealed, so the password hash never leaves the server.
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

// The sandbox's secret, which the library and the server prove to each
// other that they know before a password travels (manager/secret: hex
// digits, readable by administrators only). A listener that takes the
// server's port while it is down learns nothing and is not believed.
std::string SecretFile(const std::string& root);
// A fresh secret's text (32 random bytes as hex); empty optional when the
// random source failed.
std::optional<std::string> NewSecretText();
// The secret's bytes; empty optional when the file is missing or malformed.
std::optional<std::string> ReadSecret(const std::string& root);

// A login takes two requests, each on its own connection:
//  1. hello: the library sends a fresh nonce; the server answers with its own
//     nonce and a proof over both, which only a holder of the secret can
//     make. The library goes on only when the proof holds.
//  2. login: the library sends the user, the password sealed with a key
//     drawn from the secret and both nonces, and a proof over all of it. The
//     server answers only a login that proves the secret and names a nonce it
//     handed out and has not seen used; its verdict carries a proof too.
// Proofs are HMAC-SHA256 under the secret over a label and the fields.
struct Nonces {
  std::string library;
  std::string server;
};

struct Login {
  std::string user;
  std::string password;
};

// Fresh random bytes for a nonce; empty optional when the source failed.
std::optional<std::string> NewNonce();

// The library's side.
std::string HelloRequest(const std::string& libraryNonce);
// The server's nonce, when `greeting` proves the secret for `libraryNonce`.
std::optional<std::string> CheckGreeting(const std::string& secret, const std::string& libraryNonce,
                                         const std::string& greeting);
std::string LoginRequest(const std::string& secret, const Nonces& nonces, const Login& login);
// True for accepted, false for refused; empty optional when `verdict` does
// not prove the secret for these nonces.
std::optional<bool> CheckVerdict(const std::string& secret, const Nonces& nonces, const std::string& verdict);

// The server's side.
// The library's nonce; empty optional when `request` is not a hello.
std::optional<std::string> ParseHelloRequest(const std::string& request);
std::string Greeting(const std::string& secret, const Nonces& nonces);
struct LoginAttempt {
  Nonces nonces;
  Login login;
};
// The login a request asks for, unsealed; empty optional when it is no login
// request or its proof does not hold. The caller checks the server's nonce.
std::optional<LoginAttempt> OpenLoginRequest(const std::string& secret, const std::string& request);
std::string Verdict(const std::string& secret, const Nonces& nonces, bool accepted);

// What the server answers to anything it does not take (no proof).
constexpr const char* kRefused = "refused";

}  // namespace rkadmin::manager
