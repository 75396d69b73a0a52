// Reader for the runtime's stanza files: "[stanza]" headers, each followed by
// "name = value" entries, "#" comments. A handle walks the file sequentially
// and sits, at any moment, on one stanza and one entry of it; searches rescan
// the file from the top.
//
// Result convention: moves and searches give 1 for success/found and 0 for a
// miss or a failure; a failure leaves `error_text` set and nothing current.
// stanza_open reports through its status out (0 = success, see StanzaStatus).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"

enum StanzaStatus : int {
  STANZA_OK = 0,
  STANZA_NOT_OPEN = 1,
  STANZA_NULL_ARGUMENT = 2,
  STANZA_READ_FAILED = 3,
  STANZA_REPLACE_FAILED = 4,
  STANZA_NO_SEPARATOR = 5,
  STANZA_NO_BRACKET = 6,
  STANZA_LOCK_FAILED = 8,
  STANZA_READ_ONLY = 9,
  STANZA_OPEN_FAILED = 10,
  STANZA_INVALID_ARGUMENT = 11,
  STANZA_WOULD_BLOCK = 12,
  STANZA_PERMISSION_DENIED = 13,
  STANZA_NO_MEMORY = 14,
};

// Open mode bits; at least one of the first two must be set.
enum StanzaMode : unsigned {
  STANZA_MODE_READ = 1u,    // "rb"
  STANZA_MODE_UPDATE = 2u,  // "r+b", only when STANZA_MODE_READ is clear
  STANZA_MODE_EXTRA = 4u,   // accepted, no effect
};

// Every text is owned by the handle and replaced by the next move; a caller
// that keeps a value copies it first.
struct stanza_file {
  platform::files::unique_file file;
  unsigned mode = 0;
  // Text of the last failure, pointing into the status-text table.
  const char* error_text = nullptr;
  // Where the current stanza's entries begin; the end-of-file offset when no
  // stanza is current.
  long body_position = 0;
  std::optional<std::string> entry_value;  // empty: the entry has no value
  std::optional<std::string> stanza_name;  // empty: no stanza current
  std::optional<std::string> entry_name;   // empty: no entry current
};

// Returns a handle positioned on the first stanza and its first entry, or
// nullptr with `*status` telling why. A format error met while positioning
// still gives the handle (failed, error text set) with status 0.
stanza_file* stanza_open(const char* path, unsigned mode, int* status);
void stanza_close(stanza_file* handle);

void stanza_first(stanza_file* handle);
int stanza_next(stanza_file* handle);
int stanza_find(stanza_file* handle, const char* stanza_name);

void stanza_entry_first(stanza_file* handle);
int stanza_entry_next(stanza_file* handle);
int stanza_entry_find(stanza_file* handle, const char* entry_name);

// stanza_find, then stanza_entry_find within that stanza.
int stanza_get(stanza_file* handle, const char* stanza_name, const char* entry_name);

// The (localised) text of a status code; unknown codes, 0 included, give the
// fallback text. Never nullptr.
const char* stanza_error_text(int status);

struct StanzaCloser {
  void operator()(stanza_file* handle) const noexcept { stanza_close(handle); }
};
using unique_stanza = std::unique_ptr<stanza_file, StanzaCloser>;
