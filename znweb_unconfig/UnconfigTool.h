// The unconfiguration program's application object. Its exit status starts
// at 0 and only the steps that stop the run set 2.
#pragma once

#include <optional>
#include <string>

struct qxadmin_context;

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
  void Stop(int status, bool closeCatalog);
  void Diagnostic(const char* text) const;

  int exitStatus_ = 0;
  RunState state_;
};
