// The names of the temporary files an atomic replace writes beside its
// target, on both systems: "<target>.tmp<writer's process id>.<random
// digits>". A writer that is killed leaves its file behind; the next writer
// of the target recognises it by its name and removes it once its writer is
// gone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::files::detail {

// The name of a temporary file of `target` written by process `writer`.
std::string TemporaryName(std::string_view target, uint32_t writer, uint64_t suffix);

// Whether two names name the same file (letter case counts on one system
// only).
using SameName = std::function<bool(std::string_view, std::string_view)>;

// The writer of `name` when it is a temporary file's name, as TemporaryName
// gives it, of the target named `target` (a process id of up to ten digits
// that fits in 32 bits, a suffix of digits); an empty optional for any other
// name.
std::optional<uint32_t> TemporaryWriter(std::string_view name, std::string_view target, const SameName& sameName);

}  // namespace platform::files::detail
