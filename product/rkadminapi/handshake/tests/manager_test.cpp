/*
 * Plays both ends of the login handshake without a network. The library's hello carries its nonce,
 * the greeting proves the secret and brings the server's nonce, the login request seals the
 * password under both, and the verdict answers with a proof. Each message made by one function is
 * read back by its counterpart, then offered again with another secret, another nonce or altered
 * bytes, which must give an empty optional. The address and secret files below the sandbox folder
 * are covered too.
 */
#include "product/rkadminapi/handshake/manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

using rkadmin::manager::Address;
using rkadmin::manager::CheckGreeting;
using rkadmin::manager::CheckVerdict;
using rkadmin::manager::Greeting;
using rkadmin::manager::HelloRequest;
using rkadmin::manager::Login;
using rkadmin::manager::LoginRequest;
using rkadmin::manager::Nonces;
using rkadmin::manager::OpenLoginRequest;
using rkadmin::manager::ParseHelloRequest;
using rkadmin::manager::ReadAddress;
using rkadmin::manager::ReadSecret;
using rkadmin::manager::Verdict;

TEST(ManagerAddress, ReadsWhatTheSandboxWrites) {
  const qxtest::TempDir dir;
  dir.Write("manager/port", rkadmin::manager::AddressText(Address{"127.0.0.1", 4711}));
  const auto address = ReadAddress(dir.Path());
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(address->host, "127.0.0.1");
  EXPECT_EQ(address->port, 4711);
}

// The valid range is 1 to 65535, so 0 and 65536 test the values just outside it; the other texts
// lack a host, a port or a number.
TEST(ManagerAddress, IsUnknownWithoutAUsablePort) {
  const qxtest::TempDir dir;
  EXPECT_FALSE(ReadAddress(dir.Path()).has_value()) << "no file";
  for (const char* text : {"", "127.0.0.1", "127.0.0.1 0", "127.0.0.1 65536", "127.0.0.1 -1", "127.0.0.1 port"}) {
    dir.Write("manager/port", text);
    EXPECT_FALSE(ReadAddress(dir.Path()).has_value()) << text;
  }
}

// Both secrets have 32 characters, the size ReadSecret returns below.
constexpr const char* kSecretA = "0123456789abcdef0123456789abcdef";
constexpr const char* kSecretB = "fedcba9876543210fedcba9876543210";
// Fixed nonces of 16 characters each let a test swap exactly one of them and leave the rest of the
// exchange unchanged.
const Nonces kNonces{"library-nonce-16", "server--nonce-16"};

TEST(LoginRequest, CarriesAnyUserAndPasswordUnchanged) {
  using namespace std::string_literals;
  // The s suffix on the third password keeps its embedded NUL; as a plain literal it would end
  // there and the case would lose its point.
  const Login logins[] = {
      {"sec_master", "Zq7-secret-Pw"},
      {"", ""},
      {"sec_master@dom1.example.com", "with blank\tand tab\r\nand lines and \0 a zero"s},
      {"cn=SecurityMaster,secAuthority=Default", std::string(100, 'x')},
      {"\xc3\xa4user", "\"quoted\" \\ back\\slash"},
  };
  for (const Login& login : logins) {
    const std::string request = LoginRequest(kSecretA, kNonces, login);
    ASSERT_FALSE(request.empty()) << login.user;
    // An empty password is found at position 0 of any string, and a very short one could turn up
    // in the sealed bytes by chance, so only longer ones are searched for.
    if (login.password.size() > 4) {
      EXPECT_EQ(request.find(login.password), std::string::npos) << "sealed";
    }
    const auto opened = OpenLoginRequest(kSecretA, request);
    ASSERT_TRUE(opened.has_value()) << login.user;
    EXPECT_EQ(opened->login.user, login.user);
    EXPECT_EQ(opened->login.password, login.password);
    EXPECT_EQ(opened->nonces.library, kNonces.library);
    EXPECT_EQ(opened->nonces.server, kNonces.server);
  }
}

// A request that does not prove the secret is no login: made with another
// secret, changed on the way (any field), or not a login at all.
TEST(LoginRequest, WithoutProofIsNoLogin) {
  using namespace std::string_literals;
  const std::string genuine = LoginRequest(kSecretA, kNonces, {"sec_master", "pw"});
  // Besides the wrong secret, these are an empty text, a bare verb, an unsealed login and a
  // genuine request with a field appended.
  std::vector<std::string> requests{LoginRequest(kSecretB, kNonces, {"sec_master", "pw"}), ""s, "login"s,
                                    "login\0sec_master\0pw"s, genuine + "\0extra"s};
  // Changing one byte in seven samples the whole length of the request, so the changes are not
  // confined to one field.
  for (std::size_t at = 0; at < genuine.size(); at += 7) {
    std::string changed = genuine;
    // The replacement must differ from what was there: a '0' becomes '1', anything else becomes
    // '0'.
    changed[at] = changed[at] == '0' ? '1' : '0';
    requests.push_back(changed);
  }
  for (const std::string& request : requests) {
    EXPECT_FALSE(OpenLoginRequest(kSecretA, request).has_value()) << request;
  }
}

TEST(Greeting, ProvesTheSecretForTheLibrarysNonceOnly) {
  const std::string greeting = Greeting(kSecretA, kNonces);
  // A good greeting yields the server's nonce, which the library needs for its login request.
  EXPECT_EQ(CheckGreeting(kSecretA, kNonces.library, greeting), kNonces.server);
  EXPECT_FALSE(CheckGreeting(kSecretB, kNonces.library, greeting).has_value()) << "other secret";
  EXPECT_FALSE(CheckGreeting(kSecretA, "another-nonce-16", greeting).has_value()) << "replayed greeting";
  EXPECT_FALSE(CheckGreeting(kSecretA, kNonces.library, "accepted").has_value());
  EXPECT_FALSE(CheckGreeting(kSecretA, kNonces.library, "").has_value());
}

TEST(Verdict, TellsAcceptedFromRefusedOnlyWithItsProof) {
  // The result is an optional bool, so a proven refusal (false) stays distinct from a verdict
  // without proof (empty).
  EXPECT_EQ(CheckVerdict(kSecretA, kNonces, Verdict(kSecretA, kNonces, true)), true);
  EXPECT_EQ(CheckVerdict(kSecretA, kNonces, Verdict(kSecretA, kNonces, false)), false);
  const std::string accepted = Verdict(kSecretA, kNonces, true);
  const std::string refused = Verdict(kSecretA, kNonces, false);
  // The third entry puts the word "accepted" before the proof of a refusal, which shows that the
  // proof covers the answer itself and not just the nonces.
  const std::string unproved[] = {
      Verdict(kSecretB, kNonces, true),
      Verdict(kSecretA, {kNonces.library, "another-nonce-16"}, true),
      "accepted" + refused.substr(refused.find('\0')),
      "accepted",
      "refused",
      "",
  };
  for (const std::string& verdict : unproved) {
    EXPECT_FALSE(CheckVerdict(kSecretA, kNonces, verdict).has_value()) << verdict;
  }
  EXPECT_NE(accepted, refused);
}

TEST(Hello, CarriesTheNonceOnly) {
  EXPECT_EQ(ParseHelloRequest(HelloRequest(kNonces.library)), kNonces.library);
  using namespace std::string_literals;
  // Without the s suffix the texts with a NUL would shrink to "hello" and repeat the second case.
  for (const std::string& request : {""s, "hello"s, "hello\0abcd"s, "hello\0zz"s, HelloRequest("short") + "\0x"s}) {
    EXPECT_FALSE(ParseHelloRequest(request).has_value()) << request;
  }
}

TEST(ManagerSecret, IsReadBackAsWrittenAndRefusedWhenDamaged) {
  const qxtest::TempDir dir;
  // This has to run before the secret is written, while the folder is still empty.
  EXPECT_FALSE(ReadSecret(dir.Path()).has_value()) << "no file";
  const auto text = rkadmin::manager::NewSecretText();
  ASSERT_TRUE(text.has_value());
  dir.Write("manager/secret", *text);
  const auto secret = ReadSecret(dir.Path());
  ASSERT_TRUE(secret.has_value());
  EXPECT_EQ(secret->size(), 32u);
  EXPECT_NE(rkadmin::manager::NewSecretText(), text) << "each secret is fresh";
  for (const char* damaged : {"", "abcd\n", "not hex at all, not hex at all, not hex at all, 1234\n"}) {
    dir.Write("manager/secret", damaged);
    EXPECT_FALSE(ReadSecret(dir.Path()).has_value()) << damaged;
  }
}

}  // namespace
