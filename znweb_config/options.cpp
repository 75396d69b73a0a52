/*
 * Builds the table of options the parser works from and sets the rules for their values.
 * Construction fixes each option's flag, usage text and place in the table; PrepareConfigOptions
 * then adds checks and presets, and has to run before the command line is parsed.
 */
#include "znweb_config/options.h"

namespace {
// One list serves -Z, -u and -U; the nullptr marks its end.
const char* const kYesNo[] = {"yes", "no", nullptr};
}  // namespace

ConfigOptions configOptions;

// The table stores addresses of this object's own members, so a copy would point back into the
// original. A new option needs a member, an initializer, a table entry before the nullptr and a
// larger array.
ConfigOptions::ConfigOptions()
    : adminPassword("-m", "rkadmin_pwd\tsec_master password", 0),
      ldapSsl("-Z", "yes|no \t\tUse SSL with LDAP server.", 0),
      keyFile("-K", "keyf \tLDAP SSL keyfile name. Required if\n\t\t\t-Z specified.", 0),
      keyFileDn("-N", "keyf_dn \tLDAP SSL keyfile DN. Required if\n\t\t\t-Z specified.", 0),
      keyFilePassword("-W", "keyf_pwd \tLDAP SSL keyfile password. Required if\n\t\t\t-Z specified.", 0),
      ldapSslPort("-S", "SSL port \tLDAP SSL server port number. Defaults to 636", 0),
      httpAllowed("-u", "yes|no \t\tAllow unsecure HTTP access", 0),
      httpPort("-r", "http_port \tPort for unsecure HTTP access", 0),
      httpsAllowed("-U", "yes|no \t\tAllow  HTTPS access", 0),
      httpsPort("-R", "https_port \tPort for HTTPS access", 0),
      table{&adminPassword, &ldapSsl,  &keyFile,      &keyFileDn, &keyFilePassword, &ldapSslPort,
            &httpAllowed,   &httpPort, &httpsAllowed, &httpsPort, nullptr} {}

void PrepareConfigOptions(ConfigOptions& options) {
  options.adminPassword.setRequired(1);
  // Each of these becomes one line of a stanza file.
  for (cliParm* line : {&options.keyFile, &options.keyFileDn, &options.keyFilePassword, &options.ldapSslPort,
                        &options.httpPort, &options.httpsPort}) {
    line->singleLine = 1;
  }
  options.keyFilePassword.secret = 1;
  options.ldapSsl.allowedValues = kYesNo;
  // An empty value still counts as set, unlike no value.
  options.keyFileDn.setValue("");
  options.ldapSslPort.numericCheck = 1;
  options.ldapSslPort.setValue("636");
  options.httpAllowed.allowedValues = kYesNo;
  options.httpPort.numericCheck = 1;
  options.httpsAllowed.allowedValues = kYesNo;
  options.httpsPort.numericCheck = 1;
}
