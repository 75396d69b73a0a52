// qxtest-args.exe OUT_FILE ARG...: writes each ARG to OUT_FILE as
// "<length>:<bytes>\n", so a test sees exactly the arguments the program
// received from the system, blanks and quotes included.
#include <cstdio>
#include <cstring>

#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const platform::files::unique_file out(std::fopen(argv[1], "wb"));
  if (!out) return 1;
  for (int i = 2; i < argc; ++i) std::fprintf(out.get(), "%zu:%s\n", std::strlen(argv[i]), argv[i]);
  return std::fflush(out.get()) == 0 && !std::ferror(out.get()) ? 0 : 1;
}
