/*
 * Draws a random length, then one random alphabet index per character; a failed draw at either
 * stage gives nullptr.
 */
#include "qxsetup/genpass.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/random.h"

namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
constexpr uint32_t kShortest = 8;
constexpr uint32_t kLengths = 13;  // 8 to 20 characters

}  // namespace

char* GeneratePassword() {
  uint32_t extra = 0;
  if (!platform::RandomBelow(kLengths, &extra)) return nullptr;
  // A draw of 0 gives 8 characters and the highest, 12, gives 20.
  const uint32_t length = kShortest + extra;
  char* password = static_cast<char*>(std::malloc(length + 1));
  if (password == nullptr) return nullptr;
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t pick = 0;
    if (!platform::RandomBelow(static_cast<uint32_t>(kAlphabet.size()), &pick)) {
      // The caller gets only nullptr and could not free the partial buffer.
      std::free(password);
      return nullptr;
    }
    password[i] = kAlphabet[pick];
  }
  password[length] = '\0';
  return password;
}
