#include <gtest/gtest.h>

#include <vector>

#include "messages/display.h"
#include "platform/capture.h"
#include "platform/registry.h"
#include "qxsetup/adminrights.h"
#include "qxsetup/keys.h"
#include "tests/support/testsupport.h"
#include "znweb_config/ConfigTool.h"

namespace registry = platform::registry;

namespace {

constexpr const char* kNoRegistryInfo = "Could not get configuration information from Hallgard Registry";

// Runs the tool with the program name and `args` as its command line.
int RunTool(ConfigTool& tool, std::vector<std::string> args) {
  // The name goes in before pointers are taken, since growing the vector afterwards could leave
  // them dangling. The count passed on includes the name but not the closing null pointer.
  args.insert(args.begin(), "znweb_config");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  tool.run(static_cast<int>(args.size()), argv.data());
  return tool.exitStatus();
}

// Standard error as written, with the text-mode CR LF of Windows read as LF.
std::string Lines(std::string text) {
  // Only the CR is erased and the search resumes at the same index, now the LF. A CR without an LF
  // after it stays.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

// A fresh machine for each test; English texts, no verbose marker.
class StartUp : public qxtest::FreshMachine {
 protected:
  void TearDown() override {
    FreshMachine::TearDown();
    qx_silent = 0;
  }

  int Run(std::vector<std::string> args) { return RunTool(tool_, std::move(args)); }

  // Order matters: the next member reads this directory's path while it is being constructed, and
  // the tool comes last so that environment and recorder are in place before it.
  qxtest::TempDir temp_;
  qxtest::ScopedEnv tempEnv_{"TEMP", temp_.Path()};
  qxtest::ScopedEnv nlspath_{"NLSPATH", std::nullopt};
  qxtest::ScopedEnv lang_{"LANG", std::string("C")};
  qxtest::ScopedEnv lcAll_{"LC_ALL", std::nullopt};
  qxtest::BoxRecorder boxes_;
  ConfigTool tool_;
};

}  // namespace

// A failure before the parse: message 41 on standard error, and a box only
// when -q stands nowhere on the command line, so an unattended run never
// waits on one.
TEST_F(StartUp, MissingRuntimePathShowsMessage41AndABoxOnlyWithoutSilentMode) {
  struct Case {
    std::vector<std::string> args;
    bool box;
  };
  const Case cases[] = {
      {{"-q", "-m", "secret"}, false},
      {{"-m", "secret", "-u", "no", "-q"}, false},
      {{"-m", "secret"}, true},
      {{"-m", "secret", "-qq"}, true},
  };
  for (bool keyPresent : {true, false}) {
    if (!keyPresent) {
      ASSERT_EQ(registry::DeleteKeyTree(qx::kRuntimeKey, registry::View::Native), 0u);
    }
    for (const Case& c : cases) {
      qx_silent = 0;
      qxtest::BoxRecorder boxes;
      const qxtest::Printed run = qxtest::CaptureOutput([&] {
        ConfigTool tool;
        return RunTool(tool, c.args);
      });
      const int status = run.result;
      const std::string& err = run.err;
      EXPECT_EQ(status, 2);
      EXPECT_EQ(err, std::string("\n") + kNoRegistryInfo + "\n");
      EXPECT_EQ(err.find("secret"), std::string::npos);
      ASSERT_EQ(boxes.Boxes().size(), c.box ? 1u : 0u) << c.args.back();
      if (c.box) {
        EXPECT_EQ(boxes.Boxes()[0].text, kNoRegistryInfo);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
      }
    }
  }
}

TEST_F(StartUp, CatalogThatCannotBeOpenedStopsWithTheFixedText) {
  temp_.Write("nls/rkwntcfg.cat", "not a catalog\n\x01\x02");
  qxtest::ScopedEnv path("NLSPATH", temp_.Path() + "/nls/%N");
  ASSERT_EQ(registry::WriteString(qx::kRuntimeKey, "Path", "D:\\Rt", registry::View::Native), 0u);
  const qxtest::Printed run = qxtest::CaptureOutput([&] { return Run({"-m", "secret"}); });
  EXPECT_EQ(run.result, 2);
  EXPECT_EQ(run.err, "ERROR:  Cannot load message catalog.  Exiting\n");
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(StartUp, RuntimePathTakesForwardSlashesAndLosesOneTrailingSlash) {
  const struct {
    const char* stored;
    const char* runtime;
    const char* conf;
    const char* ldapConf;
  } cases[] = {
      {"D:\\Rt\\", "D:/Rt", "D:/Rt/etc/rk.conf", "D:/Rt\\etc\\ldap.conf"},
      {"D:\\Rt", "D:/Rt", "D:/Rt/etc/rk.conf", "D:/Rt\\etc\\ldap.conf"},
      {"C:/a\\b\\\\", "C:/a/b/", "C:/a/b//etc/rk.conf", "C:/a/b/\\etc\\ldap.conf"},
      {"", "", "/etc/rk.conf", "\\etc\\ldap.conf"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(registry::WriteString(qx::kRuntimeKey, "Path", c.stored, registry::View::Native), 0u);
    ConfigTool tool;
    qxtest::CaptureOutput([&] { RunTool(tool, {"-q"}); });
    EXPECT_EQ(tool.runState().runtimePath, c.runtime) << c.stored;
    EXPECT_EQ(tool.runState().runtimeConfPath, c.conf) << c.stored;
    EXPECT_EQ(tool.runState().runtimeLdapConfPath, c.ldapConf) << c.stored;
    EXPECT_EQ(tool.exitStatus(), 2);  // no runtime installation behind the path
  }
}

TEST_F(StartUp, VerboseModeShowsTheDiagnosticBox) {
  temp_.Write("qx_verbose", "");
  ASSERT_EQ(registry::WriteString(qx::kRuntimeKey, "Path", "D:\\Rt\\", registry::View::Native), 0u);
  qxtest::CaptureOutput([&] { Run({"-q"}); });
  EXPECT_EQ(tool_.runState().verbose, 1);
  ASSERT_FALSE(boxes_.Boxes().empty());
  EXPECT_EQ(boxes_.Boxes()[0].text, "checking user registry type");
  EXPECT_EQ(boxes_.Boxes()[0].caption, "debug");
}

// The program itself, without a terminal: the box cannot wait for anyone.
TEST_F(StartUp, ProgramExitsWithStatus2WhenTheRuntimePathIsMissing) {
  const auto output = platform::capture::Run("\"" + qxtest::BinDir() + "/znweb_config\" -m secret");
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(output->exitCode, 2u);
  EXPECT_EQ(Lines(output->err), std::string("\n") + kNoRegistryInfo + "\n");
}

// Without administrator rights the run stops before the login, with the
// missing rights named and nothing changed.
TEST_F(StartUp, MissingAdministratorRightsStopBeforeTheLogin) {
  temp_.Write("rt/etc/rk.conf", "[rkrte]\nuser-reg-type = merrow\n");
  ASSERT_EQ(registry::WriteString(qx::kRuntimeKey, "Path", temp_.Path() + "/rt", registry::View::Native), 0u);
  ASSERT_EQ(registry::WriteString(qx::kRuntimeKey, "Configured", "Yes", registry::View::Native), 0u);
  SetAdministratorRightsQuery([] { return AdministratorRights{false, true}; });
  const qxtest::Printed run = qxtest::CaptureOutput([&] { return Run({"-q", "-m", "secret"}); });
  const int status = run.result;
  const std::string& err = run.err;
  SetAdministratorRightsQuery(nullptr);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(Lines(err), "\n" + MissingRightsText({false, true}) + "\n");  // no login report: never logged in
  EXPECT_EQ(registry::ReadValue(qx::kServerKey, "Configured", registry::View::Native), std::nullopt);
  EXPECT_TRUE(boxes_.Boxes().empty());
}
