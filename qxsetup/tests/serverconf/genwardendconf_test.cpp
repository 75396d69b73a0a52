#include "qxsetup/genwardendconf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/tests/file_protection.h"
#include "qxsetup/keys.h"
#include "tests/support/testsupport.h"

namespace {

// Host name, server folder and runtime folder, in that order. The two folders differ so that a row
// using the wrong one fails.
const qx::ServerConfValues kValues{"host1", "C:/Srv", "C:/Rt"};

// Rewrites `templateText` through a real file, as the program reads it.
std::string Rewrite(const std::string& templateText, const qx::ServerConfValues& values = kValues) {
  qxtest::TempDir dir;
  const std::string path = dir.Write("sendrald.conf.template", templateText);
  // Declared after dir, so the file is closed before the temporary directory is destroyed.
  platform::files::unique_file in = platform::files::Open(path, "rt");
  return qx::RewriteServerConfTemplate(in.get(), values);
}

// What a "\n" written in text mode becomes on this platform.
std::string PlatformLineEnd() {
  qxtest::TempDir dir;
  const std::string path = dir.Path() + "/probe.txt";
  {
    // The inner block closes the file, which flushes the buffered line end before it is read back.
    platform::files::unique_file out = platform::files::Open(path, "wt");
    std::fputs("\n", out.get());
  }
  return platform::files::ReadAll(path).value_or("");
}

std::string WithPlatformLineEnds(const std::string& text) {
  const std::string lineEnd = PlatformLineEnd();
  std::string result;
  for (const char c : text) {
    if (c == '\n') {
      result += lineEnd;
    } else {
      result += c;
    }
  }
  return result;
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct RewriteCase {
  const char* name;
  std::string templateText;
  std::string expected;
};

class RewriteTable : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTable, GivesExpectedLines) { EXPECT_EQ(Rewrite(GetParam().templateText), GetParam().expected); }

// A key matches anywhere in a line, in exact case and only with a blank after it, and the whole
// line is then replaced. So "max-server-name = 32" becomes "server-name = host1", while
// "server-name=x" stays, and "ssl-keyfile-stash" does not match the "ssl-keyfile" row because a
// hyphen follows. An "ssl-enabled" line without "#" is kept and shields the next line from
// matching; with "#" anywhere it is dropped and shields nothing. A replaced line always ends in a
// line end, even if the original had none.
INSTANTIATE_TEST_SUITE_P(
    Lines, RewriteTable,
    ::testing::Values(
        RewriteCase{"HostNameRow", "server-name = placeholder\n", "server-name = host1\n"},
        RewriteCase{"IndentationDropped", "   unix-pid-file = x\n", "unix-pid-file = C:/Srv/log/sendrald.pid\n"},
        RewriteCase{"CommentedOutKeyReplaced", "#agents-file = x\n", "agents-file = C:/Srv/www/log/agent.log\n"},
        RewriteCase{"MaxServerNameCaughtByHostRow", "max-server-name = 32\n", "server-name = host1\n"},
        RewriteCase{"ServerLog", "server-log = x\n", "server-log = C:/Srv/log/msg__sendrald.log\n"},
        RewriteCase{"Referers", "referers-file = x\n", "referers-file = C:/Srv/www/log/referer.log\n"},
        RewriteCase{"Requests", "requests-file = x\n", "requests-file = C:/Srv/www/log/request.log\n"},
        RewriteCase{"ConfigFileIsTheRuntimes", "config-file = x\n", "config-file = C:/Rt/etc/rk.conf\n"},
        RewriteCase{"SslKeyfile", "ssl-keyfile = x\n", "ssl-keyfile = C:/Srv/keytabs/sendrald.kdb\n"},
        RewriteCase{"StashIsNotTheKeyfileRow", "ssl-keyfile-stash = x\n",
                    "ssl-keyfile-stash = C:/Srv/keytabs/sendrald.sth\n"},
        RewriteCase{"CertKeyfileIsNotTheKeyfileRow", "sendral-cert-keyfile = x\n",
                    "sendral-cert-keyfile = C:/Srv/www/certs/rksrv.kdb\n"},
        RewriteCase{"CertStash", "sendral-cert-keyfile-stash = x\n",
                    "sendral-cert-keyfile-stash = C:/Srv/www/certs/rksrv.sth\n"},
        RewriteCase{"DbFile", "db-file = x\n", "db-file = C:/Srv/db/sendrald.db\n"},
        RewriteCase{"Auditlog", "auditlog = x\n", "auditlog = C:/Srv/log/msg__aznapi_sendrald.log\n"},
        RewriteCase{"KeyWithoutBlankNotMatched", "server-name=x\nServer-Name = x\n",
                    "server-name=x\nServer-Name = x\n"},
        RewriteCase{"KeyTwiceReplacedTwice", "db-file = a\ndb-file = b\n",
                    "db-file = C:/Srv/db/sendrald.db\ndb-file = C:/Srv/db/sendrald.db\n"},
        RewriteCase{"ActiveSslEnabledKeepsNextLine", "ssl-enabled = yes\nssl-keyfile = mine\nssl-keyfile = x\n",
                    "ssl-enabled = yes\nssl-keyfile = mine\nssl-keyfile = C:/Srv/keytabs/sendrald.kdb\n"},
        RewriteCase{"CommentedSslEnabledDroppedNextMatched", "#ssl-enabled = yes\nssl-keyfile = x\n",
                    "ssl-keyfile = C:/Srv/keytabs/sendrald.kdb\n"},
        RewriteCase{"HashAnywhereDropsSslEnabled", "ssl-enabled = yes # on\n", ""},
        RewriteCase{"SslEnabledLastLine", "a\nssl-enabled = yes\n", "a\nssl-enabled = yes\n"},
        RewriteCase{"SslEnabledLastLineWithoutLineEnd", "ssl-enabled = yes", "ssl-enabled = yes"},
        RewriteCase{"PercentSignKept", "# 100% of %s and %d\n", "# 100% of %s and %d\n"},
        RewriteCase{"NoKeysCopiedUnchanged", "[a]\nb = c\n\n", "[a]\nb = c\n\n"},
        RewriteCase{"LastLineWithoutLineEndReplacedWithOne", "db-file = x", "db-file = C:/Srv/db/sendrald.db\n"},
        RewriteCase{"EmptyTemplate", "", ""}),
    [](const ::testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

// A value used as a printf format would have its "%s" or "%d" interpreted; here each must come out
// as it went in.
TEST(RewriteServerConfTemplate, PathsAreWrittenVerbatim) {
  const qx::ServerConfValues values{"h%s", "C:/100%/Srv", "C:/%d"};
  EXPECT_EQ(Rewrite("server-name = x\ndb-file = x\nconfig-file = x\n", values),
            "server-name = h%s\ndb-file = C:/100%/Srv/db/sendrald.db\nconfig-file = C:/%d/etc/rk.conf\n");
}

TEST(RewriteServerConfTemplate, LongLineIsMatchedInPieces) {
  const std::string head(1500, 'x');
  // 1500 + 11 + 489 = 2000 characters before the line end. The second piece starts at
  // kTemplatePieceLength and is replaced whole, so the x's left in it and all the y's disappear
  // along with the key.
  const std::string longLine = head + "db-file = x" + std::string(489, 'y') + "\n";  // 2000 characters
  // The first piece holds no key and is copied; the second one is replaced.
  EXPECT_EQ(Rewrite(longLine), head.substr(0, qx::kTemplatePieceLength) + "db-file = C:/Srv/db/sendrald.db\n");

  // A key cut in two by the piece boundary is found in neither piece.
  const std::string straddling = std::string(qx::kTemplatePieceLength - 4, 'x') + "db-file = x\n";
  // The first piece ends in "db-f" and the second begins with "ile = x", so both are copied and
  // the line comes out unchanged.
  EXPECT_EQ(Rewrite(straddling), straddling);
}

TEST(RewriteServerConfTemplate, SslEnabledKeepsOnlyTheNextPieceOfALongLine) {
  // The k's fill exactly one piece, which is the one kept unexamined after "ssl-enabled". What
  // follows on the same line is a new piece and is matched as usual.
  const std::string longLine = std::string(qx::kTemplatePieceLength, 'k') + "db-file = x\n";
  EXPECT_EQ(Rewrite("ssl-enabled = yes\n" + longLine),
            "ssl-enabled = yes\n" + std::string(qx::kTemplatePieceLength, 'k') + "db-file = C:/Srv/db/sendrald.db\n");
}

TEST(WriteServerConf, WholeFixtureInTextModeAndStableOnRerun) {
  qxtest::TempDir dir;
  const std::string fixtures = qxtest::SourceDir() + "/qxsetup/tests/serverconf/fixtures";
  const std::string output = dir.Path() + "/sendrald.conf";
  const std::string expected = platform::files::ReadAll(fixtures + "/sendrald.conf.expected").value();

  ASSERT_TRUE(qx::WriteServerConf(fixtures + "/sendrald.conf.template", kValues, output));
  const std::string first = platform::files::ReadAll(output).value();
  EXPECT_EQ(first, WithPlatformLineEnds(expected));

  // This time the output already exists; replacing it must give the same bytes, with nothing
  // appended.
  ASSERT_TRUE(qx::WriteServerConf(fixtures + "/sendrald.conf.template", kValues, output));
  EXPECT_EQ(platform::files::ReadAll(output).value(), first);
}

// The file holds the key file's password: whatever protection the old file
// had, the new one is readable by the system and administrators only, and no
// lock file is left beside it.
TEST(WriteServerConf, OnlyAdministratorsMayReadItAndNoLockFileStays) {
  qxtest::TempDir dir;
  // The password line matches no key, because "-pwd" follows "ssl-keyfile" instead of a blank, so
  // it is copied into the output.
  const std::string templatePath = dir.Write("sendrald.conf.template", "db-file = x\nssl-keyfile-pwd = pw\n");
  const std::string output = dir.Write("sendrald.conf", "installed by the product\n");
  ASSERT_TRUE(qx::WriteServerConf(templatePath, kValues, output));
  std::string why;
  const std::optional<bool> onlyAdministrators = platform::testonly::OnlyAdministratorsMayRead(output, &why);
  // The answer has three states. Only a definite false fails here; an empty one means it could not
  // be determined, and the test is marked as skipped at the very end, after the other checks have
  // run.
  EXPECT_NE(onlyAdministrators, false) << why;
  EXPECT_EQ(platform::files::ReadAll(output),
            WithPlatformLineEnds("db-file = C:/Srv/db/sendrald.db\nssl-keyfile-pwd = pw\n"));
  // The listing includes "." and "..". It is sorted because the order of a directory listing is
  // not relied on, and compared in full so that any extra file shows up.
  std::vector<std::string> names = platform::files::List(dir.Path() + "/*.*").value_or(std::vector<std::string>{});
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "sendrald.conf", "sendrald.conf.template"}));
  if (!onlyAdministrators) GTEST_SKIP() << "who may read it: " << why;
}

TEST(WriteServerConf, FailureLeavesExistingOutputAlone) {
  qxtest::TempDir dir;
  const std::string output = dir.Write("sendrald.conf", "old content\n");

  // The template is missing, so the run must fail before the existing output is touched.
  EXPECT_FALSE(qx::WriteServerConf(dir.Path() + "/missing.template", kValues, output));
  EXPECT_EQ(platform::files::ReadAll(output), "old content\n");

  const std::string templatePath = dir.Write("sendrald.conf.template", "db-file = x\n");
  // Here the template is fine but the output's folder does not exist, and it must not be created
  // to make the write succeed.
  const std::string unwritable = dir.Path() + "/no-such-folder/sendrald.conf";
  EXPECT_FALSE(qx::WriteServerConf(templatePath, kValues, unwritable));
  EXPECT_FALSE(platform::files::IsRegularFile(unwritable));
}

// Sets the machine's computer name for one test and puts the old one back.
class ComputerName {
 public:
  explicit ComputerName(const std::string& name) {
    old_ =
        platform::registry::ReadValue(qx::kComputerNameKey, qx::kComputerNameValue, platform::registry::View::Native);
    platform::registry::CreateKey(qx::kComputerNameKey, platform::registry::View::Native);
    platform::registry::WriteString(qx::kComputerNameKey, qx::kComputerNameValue, name,
                                    platform::registry::View::Native);
  }
  ~ComputerName() {
    if (old_) {
      platform::registry::WriteRaw(qx::kComputerNameKey, qx::kComputerNameValue, platform::registry::ValueType::String,
                                   *old_, platform::registry::View::Native);
    } else {
      platform::registry::DeleteValue(qx::kComputerNameKey, qx::kComputerNameValue, platform::registry::View::Native);
    }
  }
  ComputerName(const ComputerName&) = delete;
  ComputerName& operator=(const ComputerName&) = delete;

 private:
  std::optional<std::string> old_;
};

// The order of the members matters. system_ must exist before QX_SYSTEM_ROOT is pointed at it, and
// the computer name is set after that. Destruction runs in reverse, so the name is put back while
// the variable still holds the private folder.
class GenerateWardendConfTest : public ::testing::Test {
 protected:
  qxtest::TempDir system_;
  qxtest::ScopedEnv systemRoot_{"QX_SYSTEM_ROOT", system_.Path()};
  qxtest::TempDir server_;
  ComputerName computerName_{"HOST1"};
};

TEST_F(GenerateWardendConfTest, ReadsTemplateBesideServerAndLowerCasesComputerName) {
  server_.Write("etc/sendrald.conf.template", "server-name = x\nunix-pid-file = x\nconfig-file = x\n");
  const std::string output = server_.Path() + "/etc/sendrald.conf";

  // Only the server's folder is passed, not the template's path: the template is looked up as
  // etc/sendrald.conf.template below it. The registry holds "HOST1", and the file must say
  // "host1".
  EXPECT_EQ(GenerateWardendConf(server_.Path().c_str(), "C:/Rt", output.c_str()), 0);

  EXPECT_EQ(platform::files::ReadAll(output),
            WithPlatformLineEnds("server-name = host1\nunix-pid-file = " + server_.Path() +
                                 "/log/sendrald.pid\nconfig-file = C:/Rt/etc/rk.conf\n"));
}

TEST_F(GenerateWardendConfTest, MissingTemplateKeepsOldOutput) {
  const std::string output = server_.Write("etc/sendrald.conf", "old\n");
  EXPECT_NE(GenerateWardendConf(server_.Path().c_str(), "C:/Rt", output.c_str()), 0);
  EXPECT_EQ(platform::files::ReadAll(output), "old\n");
}

// Whatever keeps the file from being written, the caller is told so.
TEST_F(GenerateWardendConfTest, EveryReasonForNotWritingIsAFailure) {
  server_.Write("etc/sendrald.conf.template", "server-name = x\n");
  const std::string output = server_.Path() + "/etc/sendrald.conf";
  EXPECT_NE(GenerateWardendConf(server_.Path().c_str(), "C:/Rt", (server_.Path() + "/none/sendrald.conf").c_str()), 0);
  // This template needs only the host name, yet a null runtime folder must still be refused, and
  // the check below shows that no partial file was written.
  EXPECT_NE(GenerateWardendConf(server_.Path().c_str(), nullptr, output.c_str()), 0);
  EXPECT_FALSE(platform::files::IsRegularFile(output));
}

}  // namespace
