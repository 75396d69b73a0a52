// The configuration program and the unconfiguration program run end to end
// against sandbox installations, as an operator runs them.
#include <gtest/gtest.h>

#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

constexpr const char* kRuntimeKey = "SOFTWARE\\Quenmar\\Orvelle Runtime\\4.1";
constexpr const char* kServerKey = "SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1";

const std::string kPw = "-m " + kAdminPassword;
const std::string kSslArgs = "-Z yes -K D:/keys/ldapkey.kdb -N ldapcert -W " + kKeyFilePassword;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The generated key-database password: the value after -S on tlsbind's
// line, where the stand-in's log shows it (it masks passwords).
std::string GeneratedPassword(const Sandbox& sandbox) {
  for (const auto& run : sandbox.Runs("tlsbind.exe")) {
    for (size_t i = 0; i + 1 < run.size(); ++i) {
      if (run[i] == "-S" && run[i + 1] != "******") return run[i + 1];
    }
  }
  return "";
}

// No secret in any output or in any file but the tools' own logs (and the
// key file password in the entry the server needs it in).
void ExpectNoSecretLeaked(const Sandbox& sandbox, const std::vector<platform::capture::Output>& outputs) {
  std::vector<std::string> secrets = {kAdminPassword, kKeyFilePassword};
  const std::string generated = GeneratedPassword(sandbox);
  if (!generated.empty()) secrets.push_back(generated);
  for (const auto& output : outputs) {
    for (const auto& secret : secrets) {
      EXPECT_FALSE(Contains(output.out, secret)) << "standard output shows a secret:\n" << output.out;
      EXPECT_FALSE(Contains(output.err, secret)) << "standard error shows a secret:\n" << output.err;
    }
  }
  for (const auto& secret : secrets) {
    for (const auto& file : sandbox.FilesHolding(secret)) {
      const bool keyFileEntry = secret == kKeyFilePassword && file == "sendral/etc/sendrald.conf";
      EXPECT_TRUE(keyFileEntry) << file << " holds a secret";
    }
  }
}

struct ConfigureCase {
  const char* name;
  const char* createArgs;
  std::string configArgs;
  bool ldap;
  bool ssl;
  friend void PrintTo(const ConfigureCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigureThenUnconfigure : public ::testing::TestWithParam<ConfigureCase> {};

TEST_P(ConfigureThenUnconfigure, LeavesTheMachineConfiguredThenClean) {
  const ConfigureCase& c = GetParam();
  Sandbox sandbox(c.createArgs);
  const auto config = sandbox.Config(c.configArgs);
  ASSERT_EQ(config.exitCode, 0u) << config.out << config.err;
  EXPECT_EQ(sandbox.Configured(), "Yes");
  EXPECT_EQ(sandbox.ServiceState(), "running");

  const std::string conf = sandbox.Read("sendral/etc/sendrald.conf").value_or("");
  EXPECT_TRUE(Contains(conf, "server-name = web01")) << conf;
  EXPECT_TRUE(Contains(conf, "http-port = 80")) << conf;
  EXPECT_TRUE(Contains(conf, "ldap-server-config = ")) << conf;
  EXPECT_EQ(Contains(conf, "ssl-keyfile-dn = ldapcert"), c.ssl) << conf;
  EXPECT_TRUE(sandbox.Read("sendral/keytabs/sendrald.kdb").has_value());
  const std::string ldapConf = sandbox.Read("runtime/etc/ldap.conf").value_or("");
  EXPECT_EQ(sandbox.Runs("rkconf.exe").size() > 0, true);
  bool portSet = false;
  for (const auto& run : sandbox.Runs("rkconf.exe")) {
    if (run.size() >= 5 && run[4] == "ssl-port") portSet = true;
  }
  EXPECT_EQ(portSet, c.ssl);
  EXPECT_EQ(sandbox.Runs("LedraInit.exe").size(), c.ldap ? 2u : 0u);
  EXPECT_TRUE(Contains(config.out, "-P \"******\"")) << config.out;

  const std::string objects = sandbox.Authorization();
  EXPECT_TRUE(Contains(objects, "/Sendral/web01")) << objects;

  const auto deconfig = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(deconfig.exitCode, 0u) << deconfig.out << deconfig.err;
  EXPECT_EQ(sandbox.Configured(), "No");
  EXPECT_EQ(sandbox.ServiceState(), "absent");
  EXPECT_FALSE(Contains(sandbox.Authorization(), "/Sendral/web01"));
  EXPECT_FALSE(sandbox.Read("sendral/keytabs/sendrald.kdb").has_value());

  const auto remove = sandbox.Unconfig("-q");
  EXPECT_EQ(remove.exitCode, 0u) << remove.out << remove.err;
  ExpectNoSecretLeaked(sandbox, {config, deconfig, remove});
}

INSTANTIATE_TEST_SUITE_P(
    Registries, ConfigureThenUnconfigure,
    ::testing::Values(ConfigureCase{"LdapPlain", "", kPw + " -q", true, false},
                      ConfigureCase{"LdapOverSsl", "", kPw + " " + kSslArgs + " -q", true, true},
                      ConfigureCase{"ActiveDirectory", "--registry active_directory", kPw + " -q", false, false},
                      ConfigureCase{"ActiveDirectoryMultiDomain", "--registry active_directory --multi-domain",
                                    kPw + " -q", false, false},
                      ConfigureCase{"Merrow", "--registry merrow", kPw + " -q", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure case: how the sandbox is spoilt, the arguments, and what the run
// must leave: exit status, a text on standard error, the registry state.
// The runtime names a management server where nothing listens, while the
// administration library still reaches the real one.
void PointProbeAtClosedPort(const Sandbox& sandbox) {
  std::string conf = sandbox.Read("runtime/etc/rk.conf").value_or("");
  const auto at = conf.find("master-port");
  ASSERT_NE(at, std::string::npos);
  conf.replace(at, conf.find('\n', at) - at, "master-port = 1");
  sandbox.Write("runtime/etc/rk.conf", conf);
}

struct FailureCase {
  const char* name;
  void (*spoil)(const Sandbox&);
  std::string args;
  unsigned exitCode;
  std::string stderrHolds;
  std::optional<std::string> configured;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigureFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConfigureFailure, StopsWithItsReport) {
  const FailureCase& c = GetParam();
  Sandbox sandbox;
  if (c.spoil != nullptr) c.spoil(sandbox);
  const auto run = sandbox.Config(c.args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
  if (c.stderrHolds.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_TRUE(Contains(run.err, c.stderrHolds)) << run.err;
  }
  EXPECT_EQ(sandbox.Configured(), c.configured);
  ExpectNoSecretLeaked(sandbox, {run});
}

INSTANTIATE_TEST_SUITE_P(
    Exits, ConfigureFailure,
    ::testing::Values(
        FailureCase{"NoArguments", nullptr, "", 2, "", std::nullopt},
        FailureCase{"UsageListing", nullptr, "-?", 2, "", std::nullopt},
        FailureCase{"RegistryTypeInCapitals",
                    [](const Sandbox& s) { s.Edit("runtime/etc/rk.conf", "= ldap", "= LDAP"); }, kPw + " -q", 2,
                    Shown("User registry could not be detected"), std::nullopt},
        FailureCase{"SslWithoutKeyFile", nullptr, kPw + " -Z yes -W " + kKeyFilePassword + " -q", 2,
                    Shown("\nError:  The -K flag is required with the -Z flag.\n"), std::nullopt},
        FailureCase{"LdapPortMissing", [](const Sandbox& s) { s.Edit("runtime/etc/ldap.conf", "port = 389", ""); },
                    kPw + " -q", 4, Shown("Could not get configuration information from Hallgard Registry"),
                    std::nullopt},
        FailureCase{"WrongPasswordOnConfiguredMachine",
                    [](const Sandbox& s) { s.SetConfigured(kServerKey, "Yes"); }, "-m Wrong-Password -q", 2, "\n",
                    "Yes"},
        FailureCase{"WorkingLeftBehind", [](const Sandbox& s) { s.SetConfigured(kServerKey, "Working"); },
                    kPw + " -q", 2, Shown("Sendral is already configured."), "Working"},
        FailureCase{"RuntimeNotConfigured", [](const Sandbox& s) { s.SetConfigured(kRuntimeKey, "No"); },
                    kPw + " -q", 2, Shown("Could not get configuration information from Hallgard Registry"),
                    std::nullopt},
        FailureCase{"ManagerNotAnswering", PointProbeAtClosedPort, kPw + " -q", 2, Shown("RKMgr: not running"),
                    std::nullopt},
        FailureCase{"ManagerDownRefusesLogin", [](const Sandbox& s) { s.StopManager(); }, kPw + " -q", 2, "\n",
                    std::nullopt},
        FailureCase{"CertificateToolFails", [](const Sandbox& s) { s.Control("tlsbind.exe", "exit=1\n"); },
                    kPw + " -q", 4, "Error Configuring sendrald(tlsbind) Server\n", "Working"},
        FailureCase{"SingleSignOnFails", [](const Sandbox& s) { s.Control("LedraInit.exe", "exit=3\n"); },
                    kPw + " -q", 4, "LedraInit error 3: Not Authorized\n" + Shown("LedraInit Failed."), "Working"},
        FailureCase{"ServiceStopsDuringStart",
                    [](const Sandbox& s) { s.Control("sendrald.exe", "stop_at_start=1\n"); }, kPw + " -q", 4,
                    Shown("Startup of the Hallgard Sendral Service failed"), "Working"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigureFailureDetails, WrongPasswordNeverReachesTheStateCheck) {
  Sandbox sandbox;
  sandbox.SetConfigured(kServerKey, "Yes");
  const auto run = sandbox.Config("-m Wrong-Password -q");
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_FALSE(Contains(run.err, "already configured")) << run.err;
}

TEST(ConfigureFailureDetails, FailedSingleSignOnRegistersNoService) {
  Sandbox sandbox;
  sandbox.Control("LedraInit.exe", "exit=3\n");
  sandbox.Config(kPw + " -q");
  EXPECT_EQ(sandbox.ServiceState(), "absent");
}

TEST(ConfigureFailureDetails, ServiceThatStopsStaysRegistered) {
  Sandbox sandbox;
  sandbox.Control("sendrald.exe", "stop_at_start=1\n");
  sandbox.Config(kPw + " -q");
  EXPECT_NE(sandbox.ServiceState(), "absent");
}

TEST(ConfigureFailureDetails, UsageListingGoesToStandardOutput) {
  Sandbox sandbox;
  const auto run = sandbox.Config("-?");
  EXPECT_TRUE(Contains(run.out, "\nUsage:  znweb_config   options\n")) << run.out;
}

}  // namespace
}  // namespace e2e
