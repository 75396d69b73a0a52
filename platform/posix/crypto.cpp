// PBKDF2 and HMAC through OpenSSL's libcrypto.
#include "platform/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>

namespace platform::crypto {

// Gives exactly `length` raw bytes, which may include NULs. SHA-256 yields 32 bytes per block, so
// a length of 48 costs two full rounds of `iterations`, the second block cut to 16 bytes.
std::optional<std::string> Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                        std::size_t length) {
  // OpenSSL takes int sizes; anything larger is not a sensible request.
  if (iterations == 0 || iterations > INT_MAX || length == 0 || length > INT_MAX || password.size() > INT_MAX ||
      salt.size() > INT_MAX) {
    // Refused before the casts below: 3000000000 iterations fit uint32_t but not int.
    return std::nullopt;
  }
  std::string key(length, '\0');
  const int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                   reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                                   static_cast<int>(iterations), EVP_sha256(), static_cast<int>(length),
                                   reinterpret_cast<unsigned char*>(key.data()));
  if (ok != 1) return std::nullopt;
  return key;
}

std::optional<std::string> HmacSha256(std::string_view key, std::string_view message) {
  // Only the key is checked, since HMAC takes its length as int but the message's as size_t.
  if (key.size() > INT_MAX) return std::nullopt;
  std::string mac(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  const unsigned char* done = HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                                   reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                   reinterpret_cast<unsigned char*>(mac.data()), &length);
  if (done == nullptr) return std::nullopt;
  // The buffer has room for the largest digest; SHA-256 fills 32 bytes, and the unused tail is cut
  // off.
  mac.resize(length);
  return mac;
}

}  // namespace platform::crypto
