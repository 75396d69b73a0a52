// A sandbox installation made by qx-sandbox for one test, with the stand-in
// management server running, and helpers to run the two programs in it the
// way an operator would (no terminal, output collected).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"

namespace e2e {

// Distinctive secrets: none of them may show up anywhere but on the tools'
// own command lines.
inline const std::string kAdminPassword = "Adm1n-Secret-7731";
inline const std::string kKeyFilePassword = "KeyF1le-Secret-5523";

class Sandbox {
 public:
  // `createArgs`: extra arguments of "qx-sandbox create DIR"; `folder`: the
  // name (UTF-8) of the sandbox's folder inside a fresh temporary folder,
  // empty for the temporary folder itself.
  explicit Sandbox(const std::string& createArgs = "", const std::string& folder = "");
  ~Sandbox();

  const std::string& Dir() const { return root_; }
  // The host name the programs derive from the computer name: "web01" where
  // the sandbox named the computer WEB01, else the real computer's own name,
  // lower-cased.
  std::string HostName() const;
  // The temporary folder holding the sandbox's folder.
  const std::string& Parent() const { return dir_.Path(); }
  std::string PathOf(const std::string& relative) const;

  // Runs a built program of the bin folder with the given argument text.
  platform::capture::Output Run(const std::string& program, const std::string& args,
                                const std::string& input = "") const;
  // Starts it without waiting for it; its output goes where the test's goes.
  std::optional<platform::process::Process> Start(const std::string& program, const std::string& args) const;
  platform::capture::Output Config(const std::string& args) const { return Run("znweb_config", args); }
  platform::capture::Output Unconfig(const std::string& args) const { return Run("znweb_unconfig", args); }
  platform::capture::Output Tool(const std::string& args, const std::string& input = "") const {
    return Run("qx-sandbox", args, input);
  }

  void StartManager() const;
  void StopManager() const;

  // Registry values of the server and runtime keys, in the given view.
  std::optional<std::string> Configured(platform::registry::View view) const;
  void SetConfigured(const std::string& key, const std::string& text, platform::registry::View view) const;

  // A file below the sandbox; empty optional when missing.
  std::optional<std::string> Read(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& content) const;
  // Replaces `from` by `to` in a file below the sandbox.
  void Edit(const std::string& relative, const std::string& from, const std::string& to) const;
  // Tells a stand-in tool what to do (control/<tool>.ctl).
  void Control(const std::string& tool, const std::string& lines) const;
  // The arguments of every run of a stand-in tool.
  std::vector<std::vector<std::string>> Runs(const std::string& tool) const;

  // The service RKWeb: "absent", "running", "stopped", "pending".
  std::string ServiceState() const;
  // The authorization database in readable form.
  std::string Authorization() const;

  // Every file below the sandbox whose content holds `secret`, except the
  // stand-in tools' argument logs.
  std::vector<std::string> FilesHolding(const std::string& secret) const;

 private:
  void AwaitServiceRemoval() const;

  qxtest::TempDir dir_;
  std::string root_;
  std::vector<std::unique_ptr<qxtest::ScopedEnv>> env_;
};

// The standard error text of a message shown through display_message.
std::string Shown(const std::string& text);

}  // namespace e2e
