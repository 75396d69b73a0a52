// The configuration program's application object: one run from start to
// end, its outcome left in the exit status: 0 configured; 2 stopped before
// anything changed; 4 stopped on missing LDAP settings (before anything
// changed too) or by a failure once the configuration work began.
#pragma once

#include "znweb_config/config_run.h"

class ConfigTool {
 public:
  virtual ~ConfigTool() = default;
  virtual int exitStatus() { return exitStatus_; }
  void run(int argc, char** argv);

  // What the run collected; read by tests after `run`.
  const ConfigRunState& runState() const { return state_; }

 private:
  // The whole run; its outcome gives the exit status.
  RunOutcome Configure(int argc, char** argv);
  // Start-up steps; each gives false when the run stops (status 2).
  bool InitMessagePath();
  bool OpenCatalog();
  bool ReadRuntimePath();
  void BuildRuntimePaths();

  int exitStatus_ = 0;
  ConfigRunState state_;
};
