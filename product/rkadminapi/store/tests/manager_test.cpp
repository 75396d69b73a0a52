/*
 * Checks the address file and the login request by round trip: what AddressText and LoginRequest
 * write, ReadAddress and ParseLoginRequest must give back unchanged. Malformed texts must give an
 * empty optional instead of a partly filled result.
 */
#include "product/rkadminapi/store/manager.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/testsupport.h"

namespace {

using rkadmin::manager::Address;
using rkadmin::manager::Login;
using rkadmin::manager::LoginRequest;
using rkadmin::manager::ParseLoginRequest;
using rkadmin::manager::ReadAddress;

TEST(ManagerAddress, ReadsWhatTheSandboxWrites) {
  const qxtest::TempDir dir;
  dir.Write("manager/port", rkadmin::manager::AddressText(Address{"127.0.0.1", 4711}));
  const auto address = ReadAddress(dir.Path());
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(address->host, "127.0.0.1");
  EXPECT_EQ(address->port, 4711);
}

TEST(ManagerAddress, IsUnknownWithoutAUsablePort) {
  const qxtest::TempDir dir;
  EXPECT_FALSE(ReadAddress(dir.Path()).has_value()) << "no file";
  // 0 and 65536 lie just outside the accepted range of 1 to 65535.
  for (const char* text : {"", "127.0.0.1", "127.0.0.1 0", "127.0.0.1 65536", "127.0.0.1 -1", "127.0.0.1 port"}) {
    dir.Write("manager/port", text);
    EXPECT_FALSE(ReadAddress(dir.Path()).has_value()) << text;
  }
}

TEST(LoginRequest, CarriesAnyUserAndPasswordUnchanged) {
  // The password "login" equals the verb, which does no harm because only the first field is
  // compared with it.
  const Login logins[] = {
      {"sec_master", "Zq7-secret-Pw"},
      {"", ""},
      {"sec_master@dom1.example.com", "with blank\tand tab\r\nand lines"},
      {"cn=SecurityMaster,secAuthority=Default", "login"},
      {"\xc3\xa4user", "\"quoted\" \\ back\\slash"},
  };
  for (const Login& login : logins) {
    const auto parsed = ParseLoginRequest(LoginRequest(login));
    ASSERT_TRUE(parsed.has_value()) << login.user;
    EXPECT_EQ(parsed->user, login.user);
    EXPECT_EQ(parsed->password, login.password);
  }
}

TEST(LoginRequest, AnythingElseIsNoLogin) {
  using namespace std::string_literals;
  // The s suffix keeps the NULs. These texts split into one, one, two, three, four and one fields;
  // the one with three fails on its verb "logon".
  for (const std::string& request :
       {""s, "login"s, "login\0user"s, "logon\0user\0password"s, "login\0user\0pass\0word"s, "login user password"s}) {
    EXPECT_FALSE(ParseLoginRequest(request).has_value()) << request;
  }
}

}  // namespace
