// Stand-in for the server's executable: a service named "RKWeb" that reads
// its configuration file and runs until it is stopped (server.h).
#include <cstdio>

#include "platform/service_host.h"
#include "qxsetup/keys.h"
#include "sandbox/lib/sandbox.h"
#include "sandbox/sendrald/server.h"

int main(int argc, char** argv) {
  sandbox::LogArguments(sendrald::kTool, argc, argv);
  bool started = false;
  const int exitCode = platform::service::RunService(qx::kServiceName, sendrald::Serve, &started);
  if (!started) {
    std::fprintf(stderr, "sendrald.exe runs only as the service RKWeb\n");
    return 1;
  }
  return exitCode;
}
