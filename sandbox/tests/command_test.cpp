/*
 * Runs the qx-sandbox program as a child process on temporary folders and checks its exit code,
 * its output and the files it leaves. Results are cross-checked through the sandbox library, which
 * verifies a password the program stored or writes a database for it to list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/capture.h"
#include "platform/files.h"
#include "product/rkadminapi/store/authzdb.h"
#include "sandbox/lib/adminstore.h"
#include "tests/support/testsupport.h"

namespace {

// Only the program's path is quoted here; callers quote the folders inside their arguments.
std::string SandboxCommand(const std::string& arguments) {
  return "\"" + qxtest::BinDir() + "/qx-sandbox\" " + arguments;
}

TEST(SandboxCommands, AdministratorPasswordComesFromStandardInput) {
  qxtest::TempDir dir;
  const auto run = platform::capture::Run(SandboxCommand("admin-password \"" + dir.Path() + "\""), "N3w-pass\r\n");
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->exitCode, 0u) << run->err;
  EXPECT_EQ(run->out + run->err, "");
  EXPECT_TRUE(sandbox::VerifyAdministrator(dir.Path(), "sec_master", "N3w-pass"));
  // The CR of the CR LF line end must not become part of the stored password.
  EXPECT_FALSE(sandbox::VerifyAdministrator(dir.Path(), "sec_master", "N3w-pass\r"));
}

TEST(SandboxCommands, EmptyPasswordIsRefused) {
  qxtest::TempDir dir;
  const auto run = platform::capture::Run(SandboxCommand("admin-password \"" + dir.Path() + "\""), "\n");
  ASSERT_TRUE(run.has_value());
  EXPECT_NE(run->exitCode, 0u);
  EXPECT_FALSE(platform::files::IsRegularFile(dir.Path() + "/manager/admin.pwd"));
}

TEST(SandboxCommands, ListingShowsTheStoredDatabase) {
  qxtest::TempDir dir;
  rkadmin::authz::Database db = rkadmin::authz::Fresh(rkadmin::authz::Registry{});
  // at() throws if a fresh database lacks this group, so the test relies on Fresh creating it.
  db.groups.at("sendral-servers").members.insert("sendrald/host1");
  dir.Write("manager/authz.db", rkadmin::authz::Serialize(db));
  const auto run = platform::capture::Run(SandboxCommand("authz list \"" + dir.Path() + "\""));
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->exitCode, 0u) << run->err;
  std::string listing = run->out;
  listing.erase(std::remove(listing.begin(), listing.end(), '\r'), listing.end());
  // The line feeds on both sides make the match a whole line, which works only once the CRs are
  // gone.
  EXPECT_NE(listing.find("\ngroup: sendral-servers\n"), std::string::npos) << run->out;
  EXPECT_NE(listing.find("\ngroup sendral-servers member: sendrald/host1\n"), std::string::npos) << listing;
}

}  // namespace
