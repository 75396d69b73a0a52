// The fixture of the tests of the server's configuration entries (runqxconf
// and qxweb_config), and reading an entry back from the written file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

#include "platform/capture.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "qxsetup/genwardendconf.h"
#include "qxsetup/keys.h"
#include "qxsetup/runqxconf.h"
#include "tests/support/testsupport.h"

namespace qxtest {

// Works on its own copy, so the caller's path stays as it was. The fixture's paths start from this
// form, which lets tests compare them as plain text.
inline std::string ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Stripping the carriage return makes a file with CRLF line ends read like one with LF. Text of
// blanks alone has to return early, since substr throws when it starts at npos.
inline std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of the first active "entry = value" line of the stanza, or an
// empty optional.
inline std::optional<std::string> EntryValue(const std::string& content, const std::string& stanza,
                                             const std::string& entry) {
  std::istringstream lines(content);
  std::string line;
  bool inStanza = false;
  while (std::getline(lines, line)) {
    const std::string trimmed = Trim(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
      // The header must match whole, so "[server]" does not open for "serv". Any other header
      // closes the stanza, and a later repeat of the wanted one opens it again.
      inStanza = trimmed == "[" + stanza + "]";
      continue;
    }
    const std::size_t equals = trimmed.find('=');
    if (!inStanza || trimmed.empty() || trimmed.front() == '#' || equals == std::string::npos) continue;
    // The cut is at the first equals sign, so "doc-root = /a=b" gives "/a=b". Names are compared
    // whole: asking for "http" passes over "http-port".
    if (Trim(trimmed.substr(0, equals)) == entry) return Trim(trimmed.substr(equals + 1));
  }
  return std::nullopt;
}

// A sandbox installation (with a blank in its path) whose server
// configuration file has just been written from its template.
class ServerEntriesTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test works on a half-made
  // installation. The inner quotes keep the path with its blank one argument.
  void SetUp() override {
    const auto created =
        platform::capture::Run("\"" + BinDir() + "/qx-sandbox\" create \"" + root_.Path() + "/sand box\"");
    ASSERT_TRUE(created && created->exitCode == 0) << (created ? created->err : "qx-sandbox cannot be started");
    ASSERT_TRUE(qx::WriteServerConf(server_ + "/etc/sendrald.conf.template", {"host1", server_, runtime_}, conf_));
  }

  std::string Conf() const { return platform::files::ReadAll(conf_).value_or(""); }
  // An entry that is present but has no value gives "", which a test can tell from "<absent>". A
  // file that cannot be read also ends as "<absent>".
  std::string Entry(const char* stanza, const char* entry) const {
    return EntryValue(Conf(), stanza, entry).value_or("<absent>");
  }
  void Control(const std::string& content) const { root_.Write("sand box/control/rkconf.exe.ctl", content); }
  std::optional<std::string> ConfiguredState() const {
    return platform::registry::ReadValue(qx::kServerKey, "Configured", platform::registry::View::Native);
  }
  // The quotes are part of the expected text, because both paths hold a blank: "server http yes"
  // becomes the quoted tool, -f, the quoted file, then setentry server http yes.
  std::string Command(const std::string& tail) const {
    return "\"" + runtime_ + "/sbin/rkconf.exe\" -f \"" + conf_ + "\" setentry " + tail;
  }
  int RunServerGroup() const {
    return RunServerEntries(runtime_.c_str(), server_.c_str(), docRoot_.c_str(), 0, nullptr, 1, "8443", conf_.c_str());
  }

  // Members are initialized in the order declared, so each path must stay below the ones it is
  // built from: root_, sandbox_, server_, then docRoot_ and conf_. Destruction runs backwards, so
  // the environment settings are undone before root_ goes.
  TempDir root_;
  std::string sandbox_ = ForwardSlashes(root_.Path()) + "/sand box";
  ScopedEnv systemRoot_{"QX_SYSTEM_ROOT", root_.Path() + "/sand box/system"};
  ScopedEnv sandboxEnv_{"QX_SANDBOX", root_.Path() + "/sand box"};
  ScopedEnv temp_{"TEMP", root_.Path() + "/sand box/temp"};
  std::string runtime_ = sandbox_ + "/runtime";
  std::string server_ = sandbox_ + "/sendral";
  std::string docRoot_ = server_ + "/www/docs";
  std::string conf_ = server_ + "/etc/sendrald.conf";
};

}  // namespace qxtest
