// Writes the server's configuration file "sendrald.conf" from the template the
// product installs beside it, with this machine's paths and host name.
//
// The rewriting works on text lines, not on the stanza structure: a line that
// mentions one of a fixed list of entries is replaced whole, every other line
// is copied verbatim.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Writes `outputPath` from "<serverDir>/etc/sendrald.conf.template". Gives 0
// when the file was written and 1 when it was not: the computer name cannot
// be read, the template cannot be opened or the output cannot be written.
// Then nothing is written and an existing file is kept as it was (the new
// file is always put in place whole).
int GenerateWardendConf(const char* serverDir, const char* runtimeDir, const char* outputPath);

namespace qx {

// What the replacement lines are made of. Directories use forward slashes.
struct ServerConfValues {
  std::string_view hostName;  // already lower-cased
  std::string_view serverDir;
  std::string_view runtimeDir;
};

// The template's line pieces are at most this long: a longer line is read as
// several pieces, each matched on its own.
constexpr std::size_t kTemplatePieceLength = 1023;

// The rewritten content of the template read from `templateFile` (opened in
// text mode), with "\n" line ends.
std::string RewriteServerConfTemplate(std::FILE* templateFile, const ServerConfValues& values);

// Rewrites the template at `templatePath` into `outputPath` (text mode, written
// whole or not at all, readable by the system and administrators only). False
// when nothing was written.
bool WriteServerConf(std::string_view templatePath, const ServerConfValues& values, std::string_view outputPath);

}  // namespace qx
