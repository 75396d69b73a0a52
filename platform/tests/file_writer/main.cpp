// Replaces one file over and over until it is killed, for the tests of what
// a killed writer leaves beside the file it replaces.
//   qx-file-writer PATH BYTES [secret]   writes BYTES bytes at a time, with
//                                        "secret" as a file that holds
//                                        secrets is written
// Exit status: 1 when a write failed (it never ends otherwise), 2 on a usage
// error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"

int main(int argc, char** argv) {
  const long bytes = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  const bool secret = argc == 4 && std::string(argv[3]) == "secret";
  if (argc < 3 || argc > 4 || bytes <= 0 || (argc == 4 && !secret)) {
    std::fprintf(stderr, "usage: qx-file-writer PATH BYTES [secret]\n");
    return 2;
  }
  const std::string content(static_cast<size_t>(bytes), 'w');
  for (;;) {
    const bool written = secret ? platform::files::WriteSecretAtomically(argv[1], content)
                                : platform::files::WriteAtomically(argv[1], content);
    if (!written) return 1;
  }
}
