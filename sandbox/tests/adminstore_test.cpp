/*
 * Plays the library against the sandbox's manager conversations without a network: requests built
 * by the library's functions go straight into server_.Answer, and the library's checks judge the
 * replies. A greeting yields a pair of nonces, a login request is built over that pair, and the
 * verdict is reduced to one word. The secret comes from the same sandbox folder on both sides. The
 * last test leaves the conversation and looks at who may read the secret's file.
 */
#include "sandbox/lib/adminstore.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/file_protection.h"
#include "product/rkadminapi/handshake/manager.h"
#include "product/rkadminapi/store/authzdb.h"
#include "tests/support/testsupport.h"

namespace {

namespace manager = rkadmin::manager;

constexpr const char* kPassword = "Zq7-secret-Pw";

// A sandbox folder with a secret, the administrator's password and an LDAP
// registry, and the server's side of the conversation over it.
class ManagerConversationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The secret has to be written before it is read back below; a failed ASSERT ends SetUp before
    // that dereference.
    ASSERT_TRUE(sandbox::MakeManagerSecret(dir_.Path()));
    ASSERT_TRUE(sandbox::SetAdministratorPassword(dir_.Path(), kPassword, 1000));
    dir_.Write("manager/authz.db", rkadmin::authz::Serialize(rkadmin::authz::Fresh(rkadmin::authz::Registry{})));
    secret_ = *manager::ReadSecret(dir_.Path());
  }

  // The server's nonce from a greeting it gave to a fresh hello.
  manager::Nonces Greeted() {
    const std::string libraryNonce = *manager::NewNonce();
    const auto serverNonce =
        manager::CheckGreeting(secret_, libraryNonce, server_.Answer(manager::HelloRequest(libraryNonce)));
    EXPECT_TRUE(serverNonce.has_value());
    // EXPECT does not end the test, so a missing nonce becomes an empty string instead of being
    // dereferenced.
    return {libraryNonce, serverNonce.value_or("")};
  }

  // What the server says to a login request: accepted, refused with a proof,
  // or unproved.
  std::string Verdict(const manager::Nonces& nonces, const std::string& request) {
    const auto verdict = manager::CheckVerdict(secret_, nonces, server_.Answer(request));
    if (!verdict) return "unproved";
    return *verdict ? "accepted" : "refused";
  }

  // An empty secret stands for the fixture's own, so a test names one only to prove the wrong
  // thing.
  std::string Login(const manager::Nonces& nonces, const std::string& password,
                    const std::string& secret = std::string()) {
    return manager::LoginRequest(secret.empty() ? secret_ : secret, nonces, {"sec_master", password});
  }

  qxtest::TempDir dir_;
  // Initialised from dir_, which must therefore be declared first, and built before SetUp writes
  // the secret.
  sandbox::ManagerConversations server_{dir_.Path()};
  std::string secret_;
};

TEST_F(ManagerConversationsTest, AnswersALoginOnceForEachGreeting) {
  const manager::Nonces nonces = Greeted();
  const std::string request = Login(nonces, kPassword);
  EXPECT_EQ(Verdict(nonces, request), "accepted");
  EXPECT_EQ(Verdict(nonces, request), "unproved") << "the same login sent again";

  const manager::Nonces other = Greeted();
  EXPECT_EQ(Verdict(other, Login(other, "wrong")), "refused");
}

TEST_F(ManagerConversationsTest, TakesNoLoginThatDoesNotProveTheSecretOrAGreeting) {
  struct Case {
    const char* name;
    bool greeted;
    std::string secret;
  };
  // Each case spoils one thing: the first signs made-up nonces with the right secret, the second
  // signs a real greeting with a wrong one.
  const Case cases[] = {
      {"nonce the server never gave", false, ""},
      {"another sandbox's secret", true, std::string(32, 'k')},
  };
  for (const Case& c : cases) {
    const manager::Nonces nonces = c.greeted ? Greeted() : manager::Nonces{*manager::NewNonce(), *manager::NewNonce()};
    EXPECT_EQ(Verdict(nonces, Login(nonces, kPassword, c.secret)), "unproved") << c.name;
  }
}

TEST_F(ManagerConversationsTest, KeepsOnlyTheNewestGreetings) {
  const manager::Nonces oldest = Greeted();
  // With these 16 the first greeting is the seventeenth newest, and its otherwise correct login no
  // longer counts.
  for (int i = 0; i < 16; ++i) Greeted();
  EXPECT_EQ(Verdict(oldest, Login(oldest, kPassword)), "unproved");
}

TEST_F(ManagerConversationsTest, WithoutItsSecretTheServerGreetsNobody) {
  dir_.Write("manager/secret", "");
  const std::string libraryNonce = *manager::NewNonce();
  EXPECT_EQ(server_.Answer(manager::HelloRequest(libraryNonce)), manager::kRefused);
}

TEST(ManagerSecret, IsReadableByAdministratorsOnly) {
  const qxtest::TempDir dir;
  ASSERT_TRUE(sandbox::MakeManagerSecret(dir.Path()));
  std::string why;
  const auto only = platform::testonly::OnlyAdministratorsMayRead(manager::SecretFile(dir.Path()), &why);
  if (!only.has_value()) GTEST_SKIP() << "the system does not keep access lists here";
  EXPECT_TRUE(*only) << why;
}

}  // namespace
