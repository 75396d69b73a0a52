// qx-sandbox admin-password DIR: sets the administrator's password, read as
// one line from standard input so that it never shows in a process list.
// qx-sandbox authz list DIR: prints the authorization database.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "product/rkadminapi/store/authzdb.h"
#include "sandbox/lib/adminstore.h"
#include "sandbox/qx-sandbox/command.h"

namespace {

// Returns 2 for wrong arguments and 1 when the password is missing or cannot be stored; these
// become the program's exit code.
int SetPassword(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: qx-sandbox admin-password DIR < password\n");
    return 2;
  }
  std::string password;
  std::getline(std::cin, password);
  // getline removes only the "\n", so input with Windows line ends would otherwise store a
  // password ending in "\r".
  if (!password.empty() && password.back() == '\r') password.pop_back();
  // End of input and a blank first line both end here, before anything is stored.
  if (password.empty()) {
    std::fprintf(stderr, "qx-sandbox admin-password: no password on standard input\n");
    return 1;
  }
  const bool stored = sandbox::SetAdministratorPassword(platform::files::NativePath(args[0]), password);
  // Comes before the result check so that the failure return passes through it too.
  password.assign(password.size(), '\0');
  if (!stored) {
    std::fprintf(stderr, "qx-sandbox admin-password: cannot store the password hash below %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}

int Authz(const std::vector<std::string>& args) {
  // The size is tested first, which makes reading args[0] valid.
  if (args.size() != 2 || args[0] != "list") {
    std::fprintf(stderr, "usage: qx-sandbox authz list DIR\n");
    return 2;
  }
  const auto database = rkadmin::authz::Load(platform::files::NativePath(args[1]));
  if (!database) {
    std::fprintf(stderr, "qx-sandbox authz: the authorization database of %s is damaged or unreadable\n",
                 args[1].c_str());
    return 1;
  }
  // fputs takes the text as it is, so a percent sign in it is not read as a format.
  std::fputs(rkadmin::authz::Describe(*database).c_str(), stdout);
  return 0;
}

}  // namespace

// Registration runs during static initialization, before main looks the name up. The macro builds
// its variable name from the line number, so two registrations cannot share a line.
QX_SANDBOX_COMMAND("admin-password", "admin-password DIR   (the password is read from standard input)", SetPassword);
QX_SANDBOX_COMMAND("authz", "authz list DIR", Authz);
