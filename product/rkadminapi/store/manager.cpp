#include "product/rkadminapi/store/manager.h"

#include <sstream>
#include <vector>

#include "platform/files.h"

namespace rkadmin::manager {
namespace {

constexpr const char* kLoginVerb = "login";
constexpr char kSeparator = '\0';

// Keeps empty fields: n separators give n + 1 fields, so an empty user and password still arrive
// as two fields, and an empty text gives one.
std::vector<std::string> SplitAtSeparators(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(kSeparator, start);
    fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

}  // namespace

std::string AddressFile(const std::string& root) { return root + "/manager/port"; }

std::string AddressText(const Address& address) { return address.host + " " + std::to_string(address.port) + "\n"; }

std::optional<Address> ReadAddress(const std::string& root) {
  const auto content = platform::files::ReadAll(AddressFile(root));
  if (!content) return std::nullopt;
  std::istringstream fields(*content);
  Address address;
  // Read as long so that 65536 is refused; narrowed first, it would wrap to 0.
  long port = 0;
  if (!(fields >> address.host >> port) || port < 1 || port > 65535) return std::nullopt;
  address.port = static_cast<uint16_t>(port);
  return address;
}

std::string LoginRequest(const Login& login) {
  return std::string(kLoginVerb) + kSeparator + login.user + kSeparator + login.password;
}

std::optional<Login> ParseLoginRequest(const std::string& request) {
  const auto fields = SplitAtSeparators(request);
  // A NUL inside the password would make a fourth field and is refused here.
  if (fields.size() != 3 || fields[0] != kLoginVerb) return std::nullopt;
  return Login{fields[1], fields[2]};
}

}  // namespace rkadmin::manager
