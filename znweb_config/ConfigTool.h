// The configuration program's application object.
#pragma once

class ConfigTool {
 public:
  virtual ~ConfigTool() = default;
  virtual int exitStatus() { return exitStatus_; }
  void run(int argc, char** argv);

 private:
  int exitStatus_ = 0;
};
