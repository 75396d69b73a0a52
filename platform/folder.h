// A folder that another account may be able to write, held open while its
// entries are deleted. It is opened once, never through a link, and every
// listing and deletion acts through that handle, never through the folder's
// path again: a folder or an entry swapped for a link meanwhile leads
// nowhere else.
//
// Linux: a descriptor opened with O_DIRECTORY|O_NOFOLLOW; entries are
// listed through a duplicate of it and deleted with unlinkat relative to it.
// Windows: a handle on the folder itself (never through a reparse point)
// without delete sharing, which keeps the folder from being renamed or
// removed while held; each entry is opened on itself by the folder's final
// path, checked through its own handle to lie in the folder, and deleted
// through that handle.
//
// Result convention: DeleteEntry gives a Windows error code, 0 for success.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::folder {

class HeldFolder {
 public:
  // Holds the folder at `path` (the form files::NativePath accepts); an
  // empty optional when it is missing, not a folder, or itself a link
  // (a symbolic link, a junction or any other reparse point).
  static std::optional<HeldFolder> Open(std::string_view path);

  HeldFolder(HeldFolder&&) noexcept;
  HeldFolder& operator=(HeldFolder&&) noexcept;
  ~HeldFolder();

  // The names of the folder's entries, "." and ".." left out. A name that
  // cannot be handled exactly is left out too: one holding "/" or "\\"
  // (Linux lets a name hold a backslash, which any Windows-form path would
  // take for a separator), or one without an exact UTF-8 form (Windows).
  // An empty optional when the folder cannot be listed.
  std::optional<std::vector<std::string>> Names() const;

  // Deletes the entry itself, as DeleteFile would: a file, or a link
  // whatever it leads to (never followed). A folder is refused with
  // ERROR_ACCESS_DENIED, a name Names() leaves out with
  // ERROR_INVALID_PARAMETER; both stay untouched, as does an entry that its
  // own handle does not show inside the folder (ERROR_ACCESS_DENIED). An
  // entry that is gone gives ERROR_FILE_NOT_FOUND.
  uint32_t DeleteEntry(std::string_view name) const;

 private:
  struct Handle;
  explicit HeldFolder(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace platform::folder
