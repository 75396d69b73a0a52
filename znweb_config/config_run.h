// What the configuration run collects on its way, and how a stretch of the
// run ends.
#pragma once

#include <optional>
#include <string>

#include "messages/catalog_text.h"
#include "platform/registry.h"

struct qxadmin_context;

enum class UserRegistryKind { Ldap, ActiveDirectory, Merrow };

// What the run collects on its way. Texts from the option objects are
// copies here; absent means no value.
struct ConfigRunState {
  int verbose = 0;
  // Where the product's keys are, decided once from the runtime key.
  platform::registry::View registryView = platform::registry::View::Native;
  // Start-up: the runtime path with "/" separators and no trailing "/", the
  // runtime configuration path ("%s/etc/rk.conf") and the runtime LDAP
  // configuration path ("%s\\etc\\ldap.conf").
  std::string runtimePath;
  std::string runtimeConfPath;
  std::string runtimeLdapConfPath;

  std::string userRegistryType;  // user-reg-type as read
  UserRegistryKind kind = UserRegistryKind::Ldap;
  std::optional<std::string> ldapHost, ldapPort;
  bool ldapSsl = false;  // -Z yes with an LDAP user registry
  std::optional<std::string> sslPort, keyFile, keyFileDn, keyFilePassword;
  bool httpAllowed = true;
  std::string httpPort = "80";
  bool httpsAllowed = true;
  std::string httpsPort = "443";
  std::string adminPassword;
  std::optional<std::string> adminDomain;
  qxadmin_context* context = nullptr;  // lives for the rest of the run
};

// How a stretch of the run ended: go on, or stop with an exit status.
struct RunOutcome {
  bool proceed = true;
  int exitStatus = 2;
};

// Stops the run with `exitStatus`: most stops close the message catalog; a
// failed login and the failures of the configuration work leave it open.
// The one way every stretch of the run stops.
RunOutcome StopRun(int exitStatus, qx::CatalogAtStop catalog);
