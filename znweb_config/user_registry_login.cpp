#include "znweb_config/user_registry_login.h"

#include <cstring>

#include "config/admin_owners.h"
#include "config/sdconfig.h"
#include "messages/catalog_text.h"
#include "messages/display.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "mfcmisc/cliParmParser.h"
#include "product/rkadminapi/rkadminapi.h"
#include "qxsetup/adminrights.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/keys.h"
#include "qxsetup/qxconf.h"
#include "qxsetup/qxinstall.h"
#include "qxsetup/values.h"
#include "znweb_config/options.h"

using qx::CatalogAtStop;

namespace {

std::optional<std::string> ValueOf(const cliParm& option) {
  if (!option.isSet() || option.getValue() == nullptr) return std::nullopt;
  return std::string(option.getValue());
}

RunOutcome StopWithMessage(int number, int status) {
  display_message(qx::CatalogText(number));
  return StopRun(status, CatalogAtStop::Close);
}

// The registry type is compared byte for byte: "LDAP" is not "ldap".
bool DetectKind(const std::string& text, UserRegistryKind* kind) {
  if (text == "ldap") {
    *kind = UserRegistryKind::Ldap;
  } else if (text == "active_directory") {
    *kind = UserRegistryKind::ActiveDirectory;
  } else if (text == "merrow") {
    *kind = UserRegistryKind::Merrow;
  } else {
    return false;
  }
  return true;
}

// "-Z no" asks for plain LDAP.
bool WantsLdapSsl(const ConfigOptions& options) {
  const char* value = options.ldapSsl.getValue();
  return options.ldapSsl.isSet() && (value == nullptr || std::strcmp(value, "no") != 0);
}

// LDAP over SSL needs the key file and its password; an absent value must
// never reach a command line, so the command line is refused as the parser
// refuses a missing partner option. Only a -Z that really selects SSL (an
// LDAP registry, a value other than "no") needs them; elsewhere -Z and its
// partners are accepted and unused.
std::optional<std::string> MissingSslPartner(const ConfigOptions& options, UserRegistryKind kind) {
  if (kind != UserRegistryKind::Ldap || !WantsLdapSsl(options)) return std::nullopt;
  for (const cliParm* partner : {&options.keyFile, &options.keyFilePassword}) {
    if (!partner->isSet()) {
      return qx::Format(qx::CatalogText(MSG_REQUIRED_WITH), partner->firstName(), options.ldapSsl.firstName());
    }
  }
  return std::nullopt;
}

void TakeOptions(const ConfigOptions& options, ConfigRunState& state) {
  if (options.httpAllowed.isSet() && std::strcmp(options.httpAllowed.getValue(), "no") == 0) {
    state.httpAllowed = false;
  }
  if (auto port = ValueOf(options.httpPort)) state.httpPort = *port;
  if (options.httpsAllowed.isSet() && std::strcmp(options.httpsAllowed.getValue(), "no") == 0) {
    state.httpsAllowed = false;
  }
  if (auto port = ValueOf(options.httpsPort)) state.httpsPort = *port;
  state.adminPassword = ValueOf(options.adminPassword).value_or(std::string());
}

bool ReadLdapSettings(const ConfigOptions& options, ConfigRunState& state) {
  state.ldapHost = qx::StanzaValue(state.runtimeLdapConfPath, "ldap", "host");
  state.ldapPort = qx::StanzaValue(state.runtimeLdapConfPath, "ldap", "port");
  if (!state.ldapHost || !state.ldapPort) return false;
  if (WantsLdapSsl(options)) {
    state.ldapSsl = true;
    state.sslPort = ValueOf(options.ldapSslPort);
    state.keyFile = ValueOf(options.keyFile);
    state.keyFileDn = ValueOf(options.keyFileDn);
    state.keyFilePassword = ValueOf(options.keyFilePassword);
  }
  return true;
}

// The administrator of a multi-domain Active Directory registry logs in with
// the domain the registry names; everyone else as plain "sec_master".
std::string AdministratorName(ConfigRunState& state) {
  if (state.kind != UserRegistryKind::ActiveDirectory) return "sec_master";
  const std::string adConf = qx::Format("%s\\etc\\activedir.conf", state.runtimePath.c_str());
  const auto multiDomain = qx::StanzaValue(adConf, "tolp-ad", "Multi-domain");
  if (!multiDomain || *multiDomain != "true") return "sec_master";
  const auto domainDn = qx::StanzaValue(adConf, "tolp-ad", "domain");
  if (!domainDn) return "sec_master";
  char* domain = nullptr;
  qxconf_dn_to_domain(domainDn->c_str(), &domain);
  state.adminDomain = qx::TakeString(domain);
  if (!state.adminDomain) return "sec_master";
  return qx::Format("sec_master@%s", state.adminDomain->c_str());
}

bool LogIn(ConfigRunState& state) {
  const std::string user = AdministratorName(state);
  qx::unique_response response;
  const int rc =
      qxadmin_context_createdefault(user.c_str(), state.adminPassword.c_str(), &state.context, response.put());
  if (rc != 1) sdazn_report_text(nullptr, response.get());
  return rc == 1;
}

}  // namespace

RunOutcome DetectUserRegistryAndLogIn(ConfigRunState& state, int argc, char** argv) {
  const auto userRegistryType = qx::StanzaValue(state.runtimeConfPath, "rkrte", "user-reg-type");
  if (!userRegistryType) return StopRun(2, CatalogAtStop::Close);
  state.userRegistryType = *userRegistryType;
  if (!DetectKind(state.userRegistryType, &state.kind)) return StopWithMessage(MSG_USER_REGISTRY_NOT_DETECTED, 2);

  ShowDiagnosticBox(state.verbose, "checking command line");
  PrepareConfigOptions(configOptions);
  {
    cliParmParser parser(configOptions.table);
    parser.parse(argc, argv);
    if (parser.parseOk == 0 || parser.argCount == 0) {
      if (const char* error = parser.getErrorText()) display_message(error);
      return StopRun(2, CatalogAtStop::Close);
    }
  }
  if (const auto error = MissingSslPartner(configOptions, state.kind)) {
    display_message(error->c_str());
    return StopRun(2, CatalogAtStop::Close);
  }

  if (state.kind == UserRegistryKind::Ldap && !ReadLdapSettings(configOptions, state)) {
    return StopWithMessage(MSG_NO_REGISTRY_INFO, 4);
  }
  TakeOptions(configOptions, state);

  // Checked before the login: without the rights to write the server key
  // and to register the service, the run would stop half-way.
  if (!CheckAdministratorRights()) return StopRun(2, CatalogAtStop::Close);
  if (!LogIn(state)) return StopRun(2, CatalogAtStop::LeaveOpen);

  ShowDiagnosticBox(state.verbose, "checking if already configured");
  if (GetConfiguredState(qx::kServerKey, state.registryView) != 0) {
    display_message(qx::Format(qx::CatalogText(MSG_ALREADY_CONFIGURED), "Sendral").c_str());
    return StopRun(2, CatalogAtStop::Close);
  }
  if (GetConfiguredState(qx::kRuntimeKey, state.registryView) == 0) return StopWithMessage(MSG_NO_REGISTRY_INFO, 2);
  return {true, 2};
}
