// Times one registry read and one registry write on emulated hives of
// 1,000, 10,000 and 100,000 keys. The last line, "growth G", is the cost per
// key at 100,000 keys over the cost per key at 1,000: G stays near 1 (and
// below 2) when reading and writing a hive is linear in its size.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/posix/fileio.h"
#include "platform/posix/hive.h"
#include "platform/registry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepeats = 3;
constexpr const char* kProbeKey = "SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1";

double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// A hive of about `keys` keys, each with two values, the server key among
// them.
std::string MakeHive(int keys) {
  platform::posix::Hive hive;
  for (int i = 0; i < keys - 1; ++i) {
    const std::string path = "SOFTWARE\\Vendor" + std::to_string(i / 1000) + "\\Component" + std::to_string(i);
    platform::posix::HiveKey& key = hive.CreateKey(path);
    platform::posix::Hive::SetValue(key, "Path", 1, "C:\\Program Files\\Component" + std::to_string(i) + '\0');
    platform::posix::Hive::SetValue(key, "Version", 4, std::string("\1\0\0\0", 4));
  }
  platform::posix::Hive::SetValue(hive.CreateKey(kProbeKey), "Path", 1, std::string("C:\\Sendral") + '\0');
  return hive.Serialize();
}

struct Timing {
  double read = 1e9;
  double write = 1e9;
};

void Check(bool ok) {
  if (ok) return;
  std::fprintf(stderr, "hive bench: a registry call failed\n");
  std::exit(1);
}

// The best of a few rounds. Each round starts from a hive file this process
// has never seen, so the read parses it as a new process would; the write
// then changes a value of it.
Timing Measure(const std::string& hivePath, const std::string& text) {
  Timing best;
  for (int round = 0; round < kRepeats; ++round) {
    platform::posix::ReplaceFileAtomically(hivePath, text + "; round " + std::to_string(round) + "\n");
    auto start = Clock::now();
    Check(platform::registry::ReadValue(kProbeKey, "Path", platform::registry::View::Native).has_value());
    best.read = std::min(best.read, Seconds(Clock::now() - start));
    start = Clock::now();
    Check(platform::registry::WriteString(kProbeKey, "Configured", "Working" + std::to_string(round),
                                          platform::registry::View::Native) == 0);
    best.write = std::min(best.write, Seconds(Clock::now() - start));
  }
  return best;
}

}  // namespace

int main() {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qx-hive-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  ::setenv("QX_SYSTEM_ROOT", root.c_str(), 1);
  double perKeyFirst = 0;
  double perKeyLast = 0;
  for (const int keys : {1000, 10000, 100000}) {
    const std::string text = MakeHive(keys);
    const Timing timing = Measure((root / "registry.reg").string(), text);
    const double read = timing.read;
    const double write = timing.write;
    const double perKey = (read + write) / keys;
    std::printf("%6d keys (%8zu bytes): read %.4f s, write %.4f s, %.3f us per key\n", keys, text.size(), read, write,
                perKey * 1e6);
    if (keys == 1000) perKeyFirst = perKey;
    perKeyLast = perKey;
  }
  std::filesystem::remove_all(root);
  std::printf("growth %.2f\n", perKeyLast / perKeyFirst);
  return 0;
}
