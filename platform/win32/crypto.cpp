// PBKDF2 and HMAC through the system's CNG provider (bcrypt.dll).
#include "platform/crypto.h"

#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <climits>

#include "platform/unique_resource.h"

namespace platform::crypto {
namespace {

// CloseWith passes its close call the handle alone, so this wrapper supplies the flags argument,
// which must be 0.
NTSTATUS CloseAlgorithm(BCRYPT_ALG_HANDLE handle) { return BCryptCloseAlgorithmProvider(handle, 0); }
using unique_algorithm = UniqueResource<CloseWith<BCRYPT_ALG_HANDLE, CloseAlgorithm>>;
NTSTATUS DestroyHash(BCRYPT_HASH_HANDLE handle) { return BCryptDestroyHash(handle); }
using unique_hash = UniqueResource<CloseWith<BCRYPT_HASH_HANDLE, DestroyHash>>;

// A SHA-256 digest is 256 bits, 256 / 8 = 32 bytes; BCryptFinishHash fails if the output size it
// is given differs from the digest length.
constexpr ULONG kSha256Bytes = 32;

// SHA-256 opened for HMAC use, as PBKDF2 and HMAC need it.
unique_algorithm OpenHmacSha256() {
  BCRYPT_ALG_HANDLE handle = nullptr;
  const NTSTATUS status =
      BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  // The empty owner tests false, which is how both callers learn that the provider could not be
  // opened.
  if (!BCRYPT_SUCCESS(status)) return unique_algorithm();
  return unique_algorithm(handle);
}

}  // namespace

std::optional<std::string> Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                        std::size_t length) {
  // CNG counts bytes in a 32-bit ULONG. Without these bounds a 64-bit size of 4294967297 would be
  // cast to 1 below, and only one byte would be used. An empty password or salt passes.
  if (iterations == 0 || length == 0 || length > ULONG_MAX || password.size() > ULONG_MAX || salt.size() > ULONG_MAX) {
    return std::nullopt;
  }
  const unique_algorithm algorithm = OpenHmacSha256();
  if (!algorithm) return std::nullopt;
  std::string key(length, '\0');
  // CNG takes non-const buffers but only reads the password and salt.
  std::string passwordCopy(password);
  std::string saltCopy(salt);
  const NTSTATUS status = BCryptDeriveKeyPBKDF2(
      algorithm.get(), reinterpret_cast<PUCHAR>(passwordCopy.data()), static_cast<ULONG>(passwordCopy.size()),
      reinterpret_cast<PUCHAR>(saltCopy.data()), static_cast<ULONG>(saltCopy.size()), iterations,
      reinterpret_cast<PUCHAR>(key.data()), static_cast<ULONG>(key.size()), 0);
  // Wiped before the status is looked at, so the password copy is cleared on failure as well as on
  // success.
  SecureZeroMemory(passwordCopy.data(), passwordCopy.size());
  if (!BCRYPT_SUCCESS(status)) return std::nullopt;
  return key;
}

std::optional<std::string> HmacSha256(std::string_view key, std::string_view message) {
  if (key.size() > ULONG_MAX || message.size() > ULONG_MAX) return std::nullopt;
  const unique_algorithm algorithm = OpenHmacSha256();
  if (!algorithm) return std::nullopt;
  // CNG takes non-const buffers but only reads the key and the message.
  std::string keyCopy(key);
  std::string messageCopy(message);
  BCRYPT_HASH_HANDLE handle = nullptr;
  // With no buffer given for the hash object (nullptr, 0), CNG allocates it and BCryptDestroyHash
  // frees it. The key makes this an HMAC rather than a plain hash.
  NTSTATUS status = BCryptCreateHash(algorithm.get(), &handle, nullptr, 0, reinterpret_cast<PUCHAR>(keyCopy.data()),
                                     static_cast<ULONG>(keyCopy.size()), 0);
  SecureZeroMemory(keyCopy.data(), keyCopy.size());
  if (!BCRYPT_SUCCESS(status)) return std::nullopt;
  // Declared after the algorithm, so on each return below the hash is destroyed before its
  // provider is closed.
  const unique_hash hash(handle);
  status = BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(messageCopy.data()),
                          static_cast<ULONG>(messageCopy.size()), 0);
  if (!BCRYPT_SUCCESS(status)) return std::nullopt;
  std::string mac(kSha256Bytes, '\0');
  status = BCryptFinishHash(hash.get(), reinterpret_cast<PUCHAR>(mac.data()), kSha256Bytes, 0);
  if (!BCRYPT_SUCCESS(status)) return std::nullopt;
  // The result is the 32 raw bytes, which may include zeros, not hex text.
  return mac;
}

}  // namespace platform::crypto
