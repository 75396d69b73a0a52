#include "qxsetup/genwardendconf.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/files.h"
#include "qxsetup/values.h"

namespace {

enum class Argument { HostName, ServerDir, RuntimeDir, None };

struct ReplacementRow {
  std::string_view key;
  std::string_view lineFormat;  // one "%s", filled with the argument
  Argument argument;
};

// The line under an active "ssl-enabled =" line keeps its template value.
constexpr std::string_view kSslEnabledKey = "ssl-enabled =";

// The first row whose key text occurs anywhere in a piece wins: a plain,
// case-sensitive substring search, so "max-server-name =" takes the host-name
// line and a commented-out key is replaced by the active line.
constexpr ReplacementRow kRows[] = {
    {"server-name =", "server-name = %s\n", Argument::HostName},
    {"unix-pid-file =", "unix-pid-file = %s/log/sendrald.pid\n", Argument::ServerDir},
    {"server-log =", "server-log = %s/log/msg__sendrald.log\n", Argument::ServerDir},
    {"agents-file =", "agents-file = %s/www/log/agent.log\n", Argument::ServerDir},
    {"referers-file =", "referers-file = %s/www/log/referer.log\n", Argument::ServerDir},
    {"requests-file =", "requests-file = %s/www/log/request.log\n", Argument::ServerDir},
    {"config-file =", "config-file = %s/etc/rk.conf\n", Argument::RuntimeDir},
    {kSslEnabledKey, "", Argument::None},
    {"ssl-keyfile =", "ssl-keyfile = %s/keytabs/sendrald.kdb\n", Argument::ServerDir},
    {"sendral-cert-keyfile =", "sendral-cert-keyfile = %s/www/certs/rksrv.kdb\n", Argument::ServerDir},
    {"ssl-keyfile-stash =", "ssl-keyfile-stash = %s/keytabs/sendrald.sth\n", Argument::ServerDir},
    {"sendral-cert-keyfile-stash =", "sendral-cert-keyfile-stash = %s/www/certs/rksrv.sth\n", Argument::ServerDir},
    {"db-file =", "db-file = %s/db/sendrald.db\n", Argument::ServerDir},
    {"auditlog =", "auditlog = %s/log/msg__aznapi_sendrald.log\n", Argument::ServerDir},
};

const ReplacementRow* FindRow(std::string_view piece) {
  for (const ReplacementRow& row : kRows) {
    if (piece.find(row.key) != std::string_view::npos) return &row;
  }
  return nullptr;
}

std::string_view ArgumentText(Argument argument, const qx::ServerConfValues& values) {
  switch (argument) {
    case Argument::HostName:
      return values.hostName;
    case Argument::ServerDir:
      return values.serverDir;
    case Argument::RuntimeDir:
      return values.runtimeDir;
    case Argument::None:
      break;
  }
  return {};
}

// Fills the row's "%s" by splicing, so that a percent sign in a path is
// written as it stands.
std::string ReplacementLine(const ReplacementRow& row, const qx::ServerConfValues& values) {
  const std::size_t slot = row.lineFormat.find("%s");
  std::string line(row.lineFormat.substr(0, slot));
  line += ArgumentText(row.argument, values);
  line += row.lineFormat.substr(slot + 2);
  return line;
}

// The next piece of the template: up to the line end (kept) or up to
// kTemplatePieceLength characters, whichever comes first; the same pieces a
// 1024-character fgets buffer gives, except that a NUL byte does not cut the
// piece short. Empty optional at the end of the file.
std::optional<std::string> ReadPiece(std::FILE* in) {
  std::string piece;
  while (piece.size() < qx::kTemplatePieceLength) {
    const int c = std::getc(in);
    if (c == EOF) break;
    piece += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (piece.empty()) return std::nullopt;
  return piece;
}

// An active "ssl-enabled =" line and the piece after it are copied unmatched;
// a commented-out one is dropped.
void CopySslEnabled(const std::string& piece, std::FILE* in, std::string& out) {
  if (piece.find('#') != std::string::npos) return;
  out += piece;
  if (std::optional<std::string> next = ReadPiece(in)) out += *next;
}

}  // namespace

namespace qx {

std::string RewriteServerConfTemplate(std::FILE* templateFile, const ServerConfValues& values) {
  std::string out;
  while (std::optional<std::string> piece = ReadPiece(templateFile)) {
    const ReplacementRow* row = FindRow(*piece);
    if (row == nullptr) {
      out += *piece;
    } else if (row->key == kSslEnabledKey) {
      CopySslEnabled(*piece, templateFile, out);
    } else {
      out += ReplacementLine(*row, values);
    }
  }
  return out;
}

bool WriteServerConf(std::string_view templatePath, const ServerConfValues& values, std::string_view outputPath) {
  platform::files::unique_file in = platform::files::Open(templatePath, "rt");
  if (!in) return false;
  const std::string content = RewriteServerConfTemplate(in.get(), values);
  if (std::ferror(in.get()) != 0) return false;
  // No lock file beside it: one run at a time already holds the machine lock,
  // and a lock file would stay in the server's folder. The file holds the key
  // file's password, so only the system and administrators may read it.
  return platform::files::WriteSecretAtomically(outputPath, content, /*textMode=*/true);
}

}  // namespace qx

int GenerateWardendConf(const char* serverDir, const char* runtimeDir, const char* outputPath) {
  if (serverDir == nullptr || runtimeDir == nullptr || outputPath == nullptr) return 1;
  const std::optional<std::string> host = qx::LowerCaseComputerName();
  if (!host) return 1;
  const std::string templatePath = std::string(serverDir) + "/etc/sendrald.conf.template";
  return qx::WriteServerConf(templatePath, qx::ServerConfValues{*host, serverDir, runtimeDir}, outputPath) ? 0 : 1;
}
