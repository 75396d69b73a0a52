// The stanza reader over arbitrary file content: a full walk of stanzas and
// entries, then lookups of what the walk saw.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "QXCore/stanza.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "product/mbfmt1/mbfmt1.h"

namespace {

using qxfuzz::Check;

// One scratch file per process, removed at exit.
class ScratchFile {
 public:
  // Only picks a name; the file itself appears with the first Write. The random number keeps
  // fuzzing processes running side by side off each other's file.
  ScratchFile() {
    std::random_device random;
    path_ =
        (std::filesystem::temp_directory_path() / ("qx-stanza-fuzz-" + std::to_string(random()) + ".conf")).string();
  }
  // The error_code overload keeps a failed removal, such as of a file never written, from throwing
  // out of the destructor.
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  // A copy would remove the file while the first object still uses it.
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Mode "wb" empties the file first, so nothing of a longer earlier input remains. The handle
  // closes on return, before the reader opens the path.
  bool Write(const uint8_t* data, size_t size) const {
    const platform::files::unique_file file(std::fopen(path_.c_str(), "wb"));
    if (!file) return false;
    // The flush brings out errors that fwrite alone would leave hidden in the buffer.
    return std::fwrite(data, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

bool IsSpace(char c) { return mbfmt_isspace(static_cast<unsigned char>(c)) != 0; }

// False for an empty text, which also keeps front() and back() from being called on one.
bool IsTrimmed(const std::string& text) { return !text.empty() && !IsSpace(text.front()) && !IsSpace(text.back()); }

// Checks what must hold after every move or lookup: a value implies an entry, and an entry implies
// a stanza. Walk and LookUpSeen call it after their steps, so a broken state shows at the step
// that caused it.
void CheckPosition(const stanza_file& handle) {
  if (handle.error_text != nullptr) {
    Check(!handle.stanza_name && !handle.entry_name && !handle.entry_value, "a failure leaves nothing current");
  }
  Check(!handle.entry_name || handle.stanza_name, "an entry is current only within a stanza");
  Check(!handle.entry_value || handle.entry_name, "a value belongs to a current entry");
  if (handle.stanza_name) {
    Check(handle.stanza_name->find_first_of("]\n") == std::string::npos, "stanza name holds no ']' or line end");
  }
  if (handle.entry_name) {
    const std::string& name = *handle.entry_name;
    Check(IsTrimmed(name), "entry name is trimmed and not empty");
    Check(name.find_first_of("=\n") == std::string::npos, "entry name holds no '=' or line end");
    // Reading name[0] relies on the check above, which has already ruled out an empty name.
    Check(name[0] != '#' && name[0] != '[', "comment and header lines are not entries");
  }
  if (handle.entry_value) {
    // An entry without a value must have no value at all, not an empty string.
    Check(IsTrimmed(*handle.entry_value), "value is trimmed and, when present, not empty");
    Check(handle.entry_value->find_first_of("#\n") == std::string::npos, "value holds no '#' or line end");
  }
}

// Entries in file order, first occurrence of each name only, per stanza name
// (first occurrence of the stanza only).
using Seen = std::map<std::string, std::vector<std::pair<std::string, std::optional<std::string>>>>;

// Needs a current entry, since it dereferences entry_name. For "k=1" followed by "k=2" it keeps
// only the first, the one LookUpSeen expects a lookup to give.
void RecordEntry(std::vector<std::pair<std::string, std::optional<std::string>>>& entries, const stanza_file& handle) {
  for (const auto& entry : entries) {
    if (entry.first == *handle.entry_name) return;
  }
  entries.emplace_back(*handle.entry_name, handle.entry_value);
}

// Walks every stanza and entry until the end or the first failure; every
// loop must end within the number of bytes of the file.
Seen Walk(stanza_file* handle, size_t bound) {
  Seen seen;
  size_t steps = 0;
  stanza_first(handle);
  CheckPosition(*handle);
  while (handle->stanza_name && handle->error_text == nullptr) {
    // Must be asked before the next line, where operator[] creates the key and would make every
    // stanza look seen.
    const bool firstOccurrence = seen.count(*handle->stanza_name) == 0;
    // Also records a stanza without entries, so that it is looked up later.
    auto& entries = seen[*handle->stanza_name];
    while (handle->entry_name) {
      if (firstOccurrence) RecordEntry(entries, *handle);
      // Entries and stanzas share one counter. For "[s]\nk=1", 7 bytes, the walk takes two steps
      // and the bound is 9.
      Check(++steps <= bound, "the walk ends");
      const int moved = stanza_entry_next(handle);
      CheckPosition(*handle);
      // Zero ends the whole walk, not just this stanza. Only a nonzero return that leaves no
      // current entry lets the outer loop move on to the next stanza.
      if (moved == 0) return seen;
    }
    Check(++steps <= bound, "the walk ends");
    const int moved = stanza_next(handle);
    CheckPosition(*handle);
    if (moved == 0) return seen;
  }
  return seen;
}

// What the walk passed without a failure, a lookup from the top finds again.
void LookUpSeen(stanza_file* handle, const Seen& seen) {
  // The map runs in name order, not file order, so the lookups jump back and forth in the file.
  // After a walk cut short by a failure, it holds just the part before it, which must still be
  // found.
  for (const auto& [stanza, entries] : seen) {
    Check(stanza_find(handle, stanza.c_str()) == 1, "a walked stanza is found");
    for (const auto& [name, value] : entries) {
      Check(stanza_get(handle, stanza.c_str(), name.c_str()) == 1, "a walked entry is found");
      // Compares optionals, so an entry walked without a value must be looked up without one too.
      Check(handle->entry_value == value, "a lookup gives the walked value");
      CheckPosition(*handle);
    }
  }
  // Holds for any file content, because a stanza name cannot contain ']'.
  Check(stanza_get(handle, "no]such", "k") == 0, "a name holding ']' is never found");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFile scratch;
  Check(scratch.Write(data, size), "the scratch file is written");
  int status = -1;
  unique_stanza handle(stanza_open(scratch.Path().c_str(), STANZA_MODE_READ, &status));
  Check(handle && status == STANZA_OK, "an existing file opens");
  CheckPosition(*handle);
  // The bound grows with the input; the extra 2 leaves an empty file some room.
  const Seen seen = Walk(handle.get(), size + 2);
  LookUpSeen(handle.get(), seen);
  return 0;
}
