/*
 * Asks a replaceable query which rights are held and turns the answer into a message; an empty
 * message is what the check takes as success.
 */
#include "qxsetup/adminrights.h"

#include <utility>

#include "messages/catalog_text.h"
#include "messages/display.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "platform/rights.h"

namespace {

constexpr const char* kServerKey = "SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1";

AdministratorRights AskTheSystem() {
  return {platform::rights::CanWriteKey(kServerKey), platform::rights::CanManageServices()};
}

AdministratorRightsQuery& Query() {
  // Built on the first call and kept, so a replacement lasts for later checks.
  static AdministratorRightsQuery query = AskTheSystem;
  return query;
}

}  // namespace

std::string MissingRightsText(const AdministratorRights& rights) {
  // Returns before the heading is added, since any text at all would make CheckAdministratorRights
  // give 0.
  if (rights.writeServerKey && rights.manageServices) return std::string();
  std::string text = qx::CatalogText(MSG_RIGHTS_REQUIRED);
  if (!rights.writeServerKey) text += "\n" + qx::Format(qx::CatalogText(MSG_RIGHT_WRITE_KEY), kServerKey);
  if (!rights.manageServices) text += std::string("\n") + qx::CatalogText(MSG_RIGHT_MANAGE_SERVICES);
  return text + "\n" + qx::CatalogText(MSG_RIGHTS_NOTHING_CHANGED);
}

int CheckAdministratorRights() {
  const std::string missing = MissingRightsText(Query()());
  if (missing.empty()) return 1;
  display_message(missing.c_str());
  return 0;
}

void SetAdministratorRightsQuery(AdministratorRightsQuery query) {
  // Calling an empty std::function throws, so the system query takes its place.
  Query() = query ? std::move(query) : AdministratorRightsQuery(AskTheSystem);
}
