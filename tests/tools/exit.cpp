// qxtest-exit.exe CODE [DELAY_MS [MARK_FILE]]: creates MARK_FILE when given,
// waits DELAY_MS milliseconds and exits with CODE. CODE "abort" ends the
// program abnormally instead.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (argc > 3) {
    // Closed at once: only that the file exists tells.
    const platform::files::unique_file mark(std::fopen(argv[3], "w"));
  }
  if (argc > 2) std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2])));
  if (std::strcmp(argv[1], "abort") == 0) std::abort();
  return static_cast<int>(std::strtoul(argv[1], nullptr, 10));
}
