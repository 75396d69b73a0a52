// The unconfiguration program's application object. Its exit status starts
// at 0 and only the steps that stop the run set 2.
#pragma once

#include <optional>
#include <string>

#include "messages/catalog_text.h"
#include "platform/registry.h"

class UnconfigTool {
 public:
  virtual ~UnconfigTool() = default;
  virtual int exitStatus() { return exitStatus_; }
  void run(int argc, char** argv);

 private:
  enum class Mode { DeconfigureOnly, FullRemoval };

  // What the run learns on its way; paths are used as stored (no "\\" is
  // turned into "/" here).
  struct RunState {
    int verbose = 0;
    // Where the product's keys are, decided once from the runtime key.
    platform::registry::View registryView = platform::registry::View::Native;
    std::optional<std::string> runtimePath;
    std::optional<std::string> userRegistryType;  // user-reg-type as read
    bool ldap = false;
    Mode mode = Mode::FullRemoval;
    std::optional<std::string> installPath;
    std::optional<std::string> markerDir;
    std::optional<std::string> serverConfPath;
    std::string hostName;
    std::string adminPassword;
  };

  bool StartUp();
  void ReadRuntimePath();
  void ReadUserRegistryType();
  bool ParseCommandLine(int argc, char** argv);
  bool ChooseMode();
  bool ConfirmRemoval();
  // Says that nothing was removed because nobody could confirm; false.
  static bool ReportUnconfirmable();
  bool CheckOtherInstances();
  bool ReadHostName();
  bool CheckLdapSettings();
  void RemoveAuthorization();
  void UnconfigureCertificate();
  void PurgeDirectories();
  // The one way the run stops: sets the exit status and closes the message
  // catalog or leaves it (never opened, or left open by a few stops).
  void Stop(int status, qx::CatalogAtStop catalog);
  void Diagnostic(const char* text) const;
  // A value of the runtime or the server key, read in the product's view.
  std::optional<std::string> ProductValue(const char* key, const char* value) const;

  int exitStatus_ = 0;
  RunState state_;
};
