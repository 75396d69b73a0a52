// What an administrator reads on a console: the programs' lines on a real
// terminal, German and with a folder name outside every legacy code page,
// exactly as written. (The Windows build shows the same under Wine in
// console_texts.sh; where the platform gives no terminal here, skipped.)
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ConsoleTexts, GermanLinesAndAnOmegaPathReadRightOnTheConsole) {
  Sandbox sandbox("", "wc \xCE\xA9");
  ASSERT_EQ(platform::files::DeleteFile(sandbox.PathOf("runtime/bin/tlsbind.exe")), 0u);
  qxtest::ScopedEnv lang("LANG", std::string("de_DE.UTF-8"));
  const std::string program = "\"" + qxtest::BinDir() + "/znweb_config\"";
  const auto run = platform::capture::RunInTerminal(program + " -m " + kAdminPassword + " -q", "");
  if (!run) GTEST_SKIP() << "no console can be had here";
  EXPECT_EQ(run->exitCode, 4u) << run->out;
  const std::string tool = "wc \xCE\xA9/runtime/bin/tlsbind.exe\"";
  // The masked command line (standard output), the runner's line and
  // message 30 (standard error).
  EXPECT_TRUE(Contains(run->out, tool + " -config -f ")) << run->out;
  EXPECT_TRUE(Contains(run->out, tool + " kann nicht gestartet werden: ")) << run->out;
  EXPECT_TRUE(Contains(run->out, "Fehler beim Konfigurieren des Servers sendrald(tlsbind)")) << run->out;
  EXPECT_FALSE(Contains(run->out, "%1")) << run->out;
  EXPECT_FALSE(Contains(run->out, kAdminPassword)) << run->out;
}

}  // namespace
}  // namespace e2e
