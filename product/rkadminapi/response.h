// The response and group objects of rkadminapi.h as our two
// implementations keep them, the stand-in and the unit tests' in-memory
// fake, with the calls that only read them. Each implementation hands them
// out and releases them its own way.
#pragma once

#include <string>
#include <vector>

#include "product/rkadminapi/rkadminapi.h"

struct qxadmin_response {
  int reason = 0;
  std::vector<std::string> messages;
};

struct qxadmin_group {
  std::string dn;
};
