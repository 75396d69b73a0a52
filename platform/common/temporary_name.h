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

// What one try of a new temporary file gave.
enum class Creation { Made, NameTaken, Failed };

// Makes a new temporary file of `target` for process `writer` under a name
// nobody could guess beforehand: `create` gets TemporaryName with a fresh
// random suffix until it has made a file that was not there before (at most
// eight names). Made when it did (*name is then the file's name); NameTaken
// when every name was taken; Failed when `create` failed or no random
// suffix could be had.
Creation CreateUnderFreshName(std::string_view target, uint32_t writer,
                              const std::function<Creation(const std::string& name)>& create, std::string* name);

// The writer of `name` when it is a temporary file's name, as TemporaryName
// gives it, of the target named `target` (a process id of up to ten digits
// that fits in 32 bits, a suffix of digits); an empty optional for any other
// name.
std::optional<uint32_t> TemporaryWriter(std::string_view name, std::string_view target, const SameName& sameName);

}  // namespace platform::files::detail
