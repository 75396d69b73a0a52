// Where the emulated hive lives ("$QX_SYSTEM_ROOT/registry.reg") and how it
// is read and changed: every change is a read-modify-write under an
// exclusive lock, written atomically. A hive that cannot be parsed is
// reported once on standard error, reads as missing and is never written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/hive.h"

namespace platform::posix {

std::string HivePath();

// The hive as it is now; null when it is missing or unparsable. A hive
// whose file is unchanged since this process last read or wrote it is not
// parsed again.
std::shared_ptr<const Hive> LoadHive();

// Applies `change` to the hive under the lock and writes the result when
// `change` gives 0. A missing hive starts empty only with
// `createWhenMissing`; otherwise every key is missing. Returns the Windows
// error code of the whole operation.
uint32_t ModifyHive(const std::function<uint32_t(Hive&)>& change, bool createWhenMissing);

// Appends the paths to PendingFileRenameOperations of the Session Manager
// key (created when missing, as Windows always has it), each with an empty
// target, in one change of the hive. A path the list already asks to delete
// is not added again; when none is new, the hive is not written.
uint32_t RecordPendingDeletes(const std::vector<std::string>& paths);

}  // namespace platform::posix
