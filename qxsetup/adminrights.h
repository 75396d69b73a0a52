// The administrator rights a setup run needs, checked before it changes
// anything: writing the server key and creating and deleting services.
//
// Result convention: CheckAdministratorRights gives 1 when both rights are
// there, else 0 after showing which are missing.
#pragma once

#include <functional>
#include <string>

struct AdministratorRights {
  bool writeServerKey = false;
  bool manageServices = false;
};

// The message that names the missing rights; empty when none is missing.
std::string MissingRightsText(const AdministratorRights& rights);

// Asks the system (or the query a test put in place) and, when a right is
// missing, shows MissingRightsText through display_message.
int CheckAdministratorRights();

// Replaces the system query (tests answer for a machine they cannot make);
// an empty function restores it.
using AdministratorRightsQuery = std::function<AdministratorRights()>;
void SetAdministratorRightsQuery(AdministratorRightsQuery query);
