/*
 * Builds and checks the messages of a two-step login, and reads the address and the secret kept
 * below the sandbox folder. A message is a row of fields joined by zero bytes, and binary fields
 * travel as hex so that no zero byte can turn up inside one. The path runs from hello to greeting,
 * login request and verdict; from the greeting on, both nonces go into the proof, and they also go
 * into the key stream that hides the password. Nothing is remembered between calls, so the caller
 * carries the nonces from step to step.
 */
#include "product/rkadminapi/handshake/manager.h"

#include <sstream>
#include <vector>

#include "platform/crypto.h"
#include "platform/files.h"
#include "platform/random.h"
#include "product/rkadminapi/handshake/digest.h"

namespace rkadmin::manager {
namespace {

// Apart from the hello, these words serve both as a message's first field and as the label of its
// proof, so both sides must agree on them exactly.
constexpr const char* kHelloVerb = "hello";
constexpr const char* kGreetingVerb = "greeting";
constexpr const char* kLoginVerb = "login";
constexpr const char* kAcceptedVerb = "accepted";
constexpr char kSeparator = '\0';
constexpr std::size_t kSecretBytes = 32;
constexpr std::size_t kNonceBytes = 16;

// Returns at least one field, even for an empty text, so reading the first is valid; two
// separators in a row give an empty field between them.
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

std::string Joined(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) {
    // The first field must not be empty, or no separator would follow it; the callers start with a
    // verb, a label or a hex nonce.
    if (!text.empty()) text += kSeparator;
    text += field;
  }
  return text;
}

std::optional<std::string> RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (!platform::FillRandom(bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

// The proof of a message: the label says which step it belongs to, so a
// proof taken from one step is worth nothing in another. Every field is hex,
// so the separators keep the fields apart.
std::string Proof(const std::string& secret, const char* label, const std::vector<std::string>& fields) {
  std::vector<std::string> message{label};
  message.insert(message.end(), fields.begin(), fields.end());
  return platform::crypto::ToHex(digest::HmacSha256(secret, Joined(message)));
}

bool ProofHolds(const std::string& secret, const char* label, const std::vector<std::string>& fields,
                const std::string& proof) {
  // The expected proof is computed afresh from the fields and compared in constant time, so the
  // time taken does not tell how much of a wrong proof matched.
  return platform::crypto::ConstantTimeEqual(Proof(secret, label, fields), proof);
}

// Library first, then server: both sides hash the nonces in this order, and swapping them on one
// side would make the proofs fail.
std::vector<std::string> NonceFields(const Nonces& nonces) {
  return {platform::crypto::ToHex(nonces.library), platform::crypto::ToHex(nonces.server)};
}

// The password XOR a key stream of HMAC blocks under the secret, drawn from
// both nonces and the block's number; sealing twice gives the password back.
std::string Sealed(const std::string& secret, const Nonces& nonces, const std::string& text) {
  std::string sealed = text;
  std::vector<std::string> fields = NonceFields(nonces);
  // An empty last slot for the block number, filled at index 0 before the first key block is
  // drawn.
  fields.emplace_back();
  std::string block;
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    // Each HMAC gives 32 key bytes, so byte 40 uses block 1 at offset 8. A fresh number for each
    // block keeps the key stream from repeating in a long password.
    if (i % 32 == 0) {
      fields.back() = std::to_string(i / 32);
      block = digest::HmacSha256(secret, Joined(fields));
    }
    sealed[i] = static_cast<char>(sealed[i] ^ block[i % 32]);
  }
  return sealed;
}

// The nonce that `hex` spells, when it has the nonce's length.
std::optional<std::string> NonceFromHex(const std::string& hex) {
  auto nonce = platform::crypto::FromHex(hex);
  if (!nonce || nonce->size() != kNonceBytes) return std::nullopt;
  return nonce;
}

}  // namespace

std::string AddressFile(const std::string& root) { return root + "/manager/port"; }

std::string AddressText(const Address& address) { return address.host + " " + std::to_string(address.port) + "\n"; }

std::optional<Address> ReadAddress(const std::string& root) {
  const auto content = platform::files::ReadAll(AddressFile(root));
  if (!content) return std::nullopt;
  std::istringstream fields(*content);
  Address address;
  long port = 0;
  // The port is read as a long and checked before it is narrowed, so 70000 is refused instead of
  // wrapping to 4464.
  if (!(fields >> address.host >> port) || port < 1 || port > 65535) return std::nullopt;
  address.port = static_cast<uint16_t>(port);
  return address;
}

std::string SecretFile(const std::string& root) { return root + "/manager/secret"; }

std::optional<std::string> NewSecretText() {
  const auto secret = RandomBytes(kSecretBytes);
  if (!secret) return std::nullopt;
  return platform::crypto::ToHex(*secret) + "\n";
}

std::optional<std::string> ReadSecret(const std::string& root) {
  const auto content = platform::files::ReadAll(SecretFile(root));
  if (!content) return std::nullopt;
  std::istringstream fields(*content);
  std::string hex;
  // Reading with `>>` drops the newline that NewSecretText puts after the digits, so only the hex
  // reaches the decoder.
  if (!(fields >> hex)) return std::nullopt;
  auto secret = platform::crypto::FromHex(hex);
  if (!secret || secret->size() != kSecretBytes) return std::nullopt;
  return secret;
}

std::optional<std::string> NewNonce() { return RandomBytes(kNonceBytes); }

std::string HelloRequest(const std::string& libraryNonce) {
  return Joined({kHelloVerb, platform::crypto::ToHex(libraryNonce)});
}

std::optional<std::string> ParseHelloRequest(const std::string& request) {
  const auto fields = SplitAtSeparators(request);
  if (fields.size() != 2 || fields[0] != kHelloVerb) return std::nullopt;
  return NonceFromHex(fields[1]);
}

// Only the server's nonce is sent, since the library still has its own, but the proof covers both.
std::string Greeting(const std::string& secret, const Nonces& nonces) {
  return Joined(
      {kGreetingVerb, platform::crypto::ToHex(nonces.server), Proof(secret, kGreetingVerb, NonceFields(nonces))});
}

std::optional<std::string> CheckGreeting(const std::string& secret, const std::string& libraryNonce,
                                         const std::string& greeting) {
  const auto fields = SplitAtSeparators(greeting);
  if (fields.size() != 3 || fields[0] != kGreetingVerb) return std::nullopt;
  auto serverNonce = NonceFromHex(fields[1]);
  if (!serverNonce) return std::nullopt;
  // The library's nonce comes from the caller and not from the message, so a greeting recorded in
  // an earlier login does not pass for a new one.
  if (!ProofHolds(secret, kGreetingVerb, NonceFields({libraryNonce, *serverNonce}), fields[2])) return std::nullopt;
  return serverNonce;
}

std::string LoginRequest(const std::string& secret, const Nonces& nonces, const Login& login) {
  std::vector<std::string> fields = NonceFields(nonces);
  fields.push_back(platform::crypto::ToHex(login.user));
  fields.push_back(platform::crypto::ToHex(Sealed(secret, nonces, login.password)));
  // The proof is made before the verb is put in front, because the verb already enters it as the
  // label; OpenLoginRequest strips the verb and the proof to get the same four fields.
  const std::string proof = Proof(secret, kLoginVerb, fields);
  fields.insert(fields.begin(), kLoginVerb);
  fields.push_back(proof);
  return Joined(fields);
}

std::optional<LoginAttempt> OpenLoginRequest(const std::string& secret, const std::string& request) {
  auto fields = SplitAtSeparators(request);
  // Six fields: the verb, two nonces, the user, the sealed password and the proof.
  if (fields.size() != 6 || fields[0] != kLoginVerb) return std::nullopt;
  const std::string proof = fields.back();
  fields.pop_back();
  fields.erase(fields.begin());
  // The proof is checked over the hex text as received, before anything is decoded or unsealed.
  if (!ProofHolds(secret, kLoginVerb, fields, proof)) return std::nullopt;
  const auto library = NonceFromHex(fields[0]);
  const auto server = NonceFromHex(fields[1]);
  const auto user = platform::crypto::FromHex(fields[2]);
  const auto sealed = platform::crypto::FromHex(fields[3]);
  if (!library || !server || !user || !sealed) return std::nullopt;
  const Nonces nonces{*library, *server};
  return LoginAttempt{nonces, Login{*user, Sealed(secret, nonces, *sealed)}};
}

// The word is also the proof's label, so changing "refused" to "accepted" on the way leaves a
// proof that no longer holds.
std::string Verdict(const std::string& secret, const Nonces& nonces, bool accepted) {
  const char* word = accepted ? kAcceptedVerb : kRefused;
  return Joined({word, Proof(secret, word, NonceFields(nonces))});
}

std::optional<bool> CheckVerdict(const std::string& secret, const Nonces& nonces, const std::string& verdict) {
  const auto fields = SplitAtSeparators(verdict);
  // A bare kRefused without a proof is a single field and ends here, as an empty optional and not
  // as false.
  if (fields.size() != 2) return std::nullopt;
  for (const bool accepted : {true, false}) {
    const char* word = accepted ? kAcceptedVerb : kRefused;
    if (fields[0] == word && ProofHolds(secret, word, NonceFields(nonces), fields[1])) return accepted;
  }
  return std::nullopt;
}

}  // namespace rkadmin::manager
