// The keyed hash of the handshake between the stand-in administration
// library and the sandbox's management server: HMAC-SHA256, computed here so
// that the stand-in, which is linked into the programs, brings no crypto
// library into them (loading one weighs more than the whole handshake).
// Checked against the system's crypto library by the tests.
#pragma once

#include <string>
#include <string_view>

namespace rkadmin::digest {

// The 32 raw bytes of SHA-256 of `message`.
std::string Sha256(std::string_view message);

// The 32 raw bytes of HMAC-SHA256 of `message` under `key`.
std::string HmacSha256(std::string_view key, std::string_view message);

}  // namespace rkadmin::digest
