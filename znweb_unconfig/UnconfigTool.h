// The unconfiguration program's application object.
#pragma once

class UnconfigTool {
 public:
  virtual ~UnconfigTool() = default;
  virtual int exitStatus() { return exitStatus_; }
  void run(int argc, char** argv);

 private:
  int exitStatus_ = 0;
};
