#include "platform/common/temporary_name.h"

#include <limits>

#include "platform/random.h"

namespace platform::files::detail {

namespace {

constexpr std::string_view kMarker = ".tmp";
constexpr std::size_t kMostWriterDigits = 10;
constexpr std::string_view kDigits = "0123456789";

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of(kDigits) == std::string_view::npos;
}

// The number the digits write, or none beyond 32 bits.
std::optional<uint32_t> WriterNumber(std::string_view digits) {
  if (!AllDigits(digits) || digits.size() > kMostWriterDigits) return std::nullopt;
  uint64_t number = 0;
  for (const char c : digits) number = number * 10 + static_cast<uint64_t>(c - '0');
  if (number > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(number);
}

}  // namespace

std::string TemporaryName(std::string_view target, uint32_t writer, uint64_t suffix) {
  std::string name(target);
  name += kMarker;
  name += std::to_string(writer);
  name += '.';
  name += std::to_string(suffix);
  return name;
}

Creation CreateUnderFreshName(std::string_view target, uint32_t writer,
                              const std::function<Creation(const std::string& name)>& create, std::string* name) {
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint64_t suffix = 0;
    if (!FillRandom(&suffix, sizeof suffix)) return Creation::Failed;
    *name = TemporaryName(target, writer, suffix);
    const Creation made = create(*name);
    if (made != Creation::NameTaken) return made;
  }
  return Creation::NameTaken;
}

// Read from the end: the suffix, the writer, the marker; what is left is the
// target's name (which may hold the marker itself).
std::optional<uint32_t> TemporaryWriter(std::string_view name, std::string_view target, const SameName& sameName) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || !AllDigits(name.substr(dot + 1))) return std::nullopt;
  const std::string_view withWriter = name.substr(0, dot);
  const auto writerStart = withWriter.find_last_not_of(kDigits) + 1;  // 0 when all are digits
  const std::optional<uint32_t> writer = WriterNumber(withWriter.substr(writerStart));
  const std::string_view withMarker = withWriter.substr(0, writerStart);
  if (!writer || withMarker.size() < kMarker.size() ||
      withMarker.substr(withMarker.size() - kMarker.size()) != kMarker ||
      !sameName(withMarker.substr(0, withMarker.size() - kMarker.size()), target)) {
    return std::nullopt;
  }
  return writer;
}

}  // namespace platform::files::detail
