#include "QXCore/stanza.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "product/mbfmt1/mbfmt1.h"
#include "product/ptlnote/ptlnote.h"

namespace {

// A line is read into a buffer of this size; longer physical lines are
// consumed in pieces, each handled as a line of its own.
constexpr int kLineBufferSize = 4096;

struct StatusText {
  int status;
  const char* text;
  unsigned long messageId;
};

// Searched in this order; the last record is the fallback for unknown codes.
StatusText g_statusTexts[] = {
    {STANZA_OPEN_FAILED, "Could not open stanza file", 953139603UL},
    {STANZA_NOT_OPEN, "Stanza file is not open", 953139604UL},
    {STANZA_NULL_ARGUMENT, "NULL_argument", 953139605UL},
    {STANZA_READ_FAILED, "Could not read from file", 953139606UL},
    {STANZA_REPLACE_FAILED, "Could not replace text in file", 953139607UL},
    {STANZA_NO_SEPARATOR, "No separator between entry name and value", 953139608UL},
    {STANZA_NO_BRACKET, "No terminating bracket on stanza name", 953139609UL},
    {STANZA_LOCK_FAILED, "Cannot acquire a lock on stanza file", 953139610UL},
    {STANZA_READ_ONLY, "File was opened in read-only mode", 953139611UL},
    {STANZA_INVALID_ARGUMENT, "Invalid argument", 953139612UL},
    {STANZA_WOULD_BLOCK, "Requested operation would block", 953139613UL},
    {STANZA_PERMISSION_DENIED, "Permissions on stanza file prevent opening", 953139614UL},
    {STANZA_NO_MEMORY, "No_memory", 953139615UL},
    {-1, "Unknown internal exception", 953139616UL},
};
constexpr size_t kStatusTextCount = sizeof(g_statusTexts) / sizeof(g_statusTexts[0]);

bool g_textsLocalised = false;

// The localised texts are fetched once per process, on first use.
void LocaliseStatusTexts() {
  if (g_textsLocalised) return;
  for (StatusText& entry : g_statusTexts) entry.text = qx_i18n_msg(entry.messageId, entry.text);
  g_textsLocalised = true;
}

const char* StatusTextOf(int status) {
  for (size_t i = 0; i + 1 < kStatusTextCount; ++i) {
    if (g_statusTexts[i].status == status) return g_statusTexts[i].text;
  }
  return g_statusTexts[kStatusTextCount - 1].text;
}

bool IsSpace(char c) { return mbfmt_isspace(static_cast<unsigned char>(c)) != 0; }

const char* SkipSpace(const char* text) {
  while (*text != '\0' && IsSpace(*text)) ++text;
  return text;
}

// Length of text[0, length) without its trailing white space.
size_t TrimmedLength(const char* text, size_t length) {
  while (length > 0 && IsSpace(text[length - 1])) --length;
  return length;
}

void RemoveLineEnd(char* line) {
  size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') {
    line[--length] = '\0';
    if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
  }
}

void ClearEntry(stanza_file* handle) {
  handle->entry_name.reset();
  handle->entry_value.reset();
}

// Leaves nothing current and the file at its end, so that only a rewind or a
// fresh search goes on from here.
int Fail(stanza_file* handle, int status) {
  handle->stanza_name.reset();
  ClearEntry(handle);
  if (handle->file) {
    std::fseek(handle->file.get(), 0, SEEK_END);
    handle->body_position = std::ftell(handle->file.get());
  }
  handle->error_text = StatusTextOf(status);
  return 0;
}

// The name between "[" and the first "]"; empty optional without a "]".
std::optional<std::string> ParseHeader(const char* line) {
  const char* name = line + 1;
  const char* close = std::strchr(name, ']');
  if (close == nullptr) return std::nullopt;
  return std::string(name, static_cast<size_t>(close - name));
}

struct Entry {
  std::string name;
  std::optional<std::string> value;
};

// "name = value # comment"; `line` starts at its first non-blank character.
// Empty optional when there is no "=" or the line starts with it.
std::optional<Entry> ParseEntry(const char* line) {
  const char* equals = std::strchr(line, '=');
  if (equals == nullptr || equals == line) return std::nullopt;
  Entry entry;
  entry.name.assign(line, TrimmedLength(line, static_cast<size_t>(equals - line)));
  const char* value = SkipSpace(equals + 1);
  const char* comment = std::strchr(value, '#');
  const size_t raw = comment != nullptr ? static_cast<size_t>(comment - value) : std::strlen(value);
  const size_t length = TrimmedLength(value, raw);
  if (length > 0) entry.value.emplace(value, length);
  return entry;
}

void ReachedEnd(stanza_file* handle, bool seekingStanza) {
  if (seekingStanza) {
    handle->stanza_name.reset();
    handle->body_position = std::ftell(handle->file.get());
  }
  ClearEntry(handle);
}

// The read step. Seeking a stanza, it ends on the next stanza and its first
// entry; reading entries, it ends on the next entry, or on none when the
// stanza's entries are over (the next header is left unread for stanza_next).
int Scan(stanza_file* handle, bool seekingStanza) {
  std::FILE* file = handle->file.get();
  long returnMark = std::ftell(file);
  char buffer[kLineBufferSize];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    RemoveLineEnd(buffer);
    const char* line = SkipSpace(buffer);
    if (*line == '\0' || *line == '#') continue;
    if (*line == '[') {
      ClearEntry(handle);
      if (!seekingStanza) {
        std::fseek(file, returnMark, SEEK_SET);
        return 1;
      }
      std::optional<std::string> name = ParseHeader(line);
      if (!name) return Fail(handle, STANZA_NO_BRACKET);
      handle->stanza_name = std::move(name);
      handle->body_position = returnMark = std::ftell(file);
      seekingStanza = false;
      continue;
    }
    if (seekingStanza) continue;
    std::optional<Entry> entry = ParseEntry(line);
    if (!entry) return Fail(handle, STANZA_NO_SEPARATOR);
    handle->entry_name = std::move(entry->name);
    handle->entry_value = std::move(entry->value);
    return 1;
  }
  // A read failure is treated as the end of the file.
  ReachedEnd(handle, seekingStanza);
  return 1;
}

// Common start of every search or move; false when it cannot go on.
bool BeginMove(stanza_file* handle) {
  if (handle == nullptr) return false;
  handle->error_text = nullptr;
  if (!handle->file) {
    Fail(handle, STANZA_NOT_OPEN);
    return false;
  }
  return true;
}

bool IsValidMode(unsigned mode) {
  return (mode & (STANZA_MODE_READ | STANZA_MODE_UPDATE)) != 0 &&
         (mode & ~(STANZA_MODE_READ | STANZA_MODE_UPDATE | STANZA_MODE_EXTRA)) == 0;
}

void SetStatus(int* status, int value) {
  if (status != nullptr) *status = value;
}

}  // namespace

stanza_file* stanza_open(const char* path, unsigned mode, int* status) {
  LocaliseStatusTexts();
  if (!IsValidMode(mode)) {
    SetStatus(status, STANZA_INVALID_ARGUMENT);
    return nullptr;
  }
  if (path == nullptr) {
    SetStatus(status, STANZA_NULL_ARGUMENT);
    return nullptr;
  }
  stanza_file* handle = new (std::nothrow) stanza_file;
  if (handle == nullptr) {
    SetStatus(status, STANZA_NO_MEMORY);
    return nullptr;
  }
  handle->mode = mode;
  handle->file = platform::files::Open(path, (mode & STANZA_MODE_READ) != 0 ? "rb" : "r+b");
  if (!handle->file) {
    const int openError = errno;
    delete handle;
    SetStatus(status, openError == EACCES ? STANZA_PERMISSION_DENIED : STANZA_OPEN_FAILED);
    return nullptr;
  }
  SetStatus(status, STANZA_OK);
  stanza_first(handle);
  return handle;
}

void stanza_close(stanza_file* handle) { delete handle; }

void stanza_first(stanza_file* handle) {
  if (!BeginMove(handle)) return;
  std::fseek(handle->file.get(), 0, SEEK_SET);
  Scan(handle, true);
}

int stanza_next(stanza_file* handle) {
  if (!BeginMove(handle)) return 0;
  return Scan(handle, true);
}

int stanza_find(stanza_file* handle, const char* stanza_name) {
  if (!BeginMove(handle)) return 0;
  if (stanza_name == nullptr) return Fail(handle, STANZA_NULL_ARGUMENT);
  if (handle->stanza_name == stanza_name) return 1;
  stanza_first(handle);
  while (handle->stanza_name) {
    if (*handle->stanza_name == stanza_name) return 1;
    stanza_next(handle);
  }
  return 0;
}

void stanza_entry_first(stanza_file* handle) {
  if (!BeginMove(handle)) return;
  std::fseek(handle->file.get(), handle->body_position, SEEK_SET);
  Scan(handle, false);
}

int stanza_entry_next(stanza_file* handle) {
  if (!BeginMove(handle)) return 0;
  return Scan(handle, false);
}

int stanza_entry_find(stanza_file* handle, const char* entry_name) {
  if (!BeginMove(handle)) return 0;
  if (entry_name == nullptr) return Fail(handle, STANZA_NULL_ARGUMENT);
  if (handle->entry_name == entry_name) return 1;
  stanza_entry_first(handle);
  while (handle->entry_name) {
    if (*handle->entry_name == entry_name) return 1;
    stanza_entry_next(handle);
  }
  return 0;
}

int stanza_get(stanza_file* handle, const char* stanza_name, const char* entry_name) {
  if (!BeginMove(handle)) return 0;
  if (stanza_name == nullptr || entry_name == nullptr) return Fail(handle, STANZA_NULL_ARGUMENT);
  return stanza_find(handle, stanza_name) == 1 ? stanza_entry_find(handle, entry_name) : 0;
}

const char* stanza_error_text(int status) {
  LocaliseStatusTexts();
  return StatusTextOf(status);
}
