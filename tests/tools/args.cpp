// qxtest-args.exe OUT_FILE ARG...: writes each ARG to OUT_FILE as
// "<length>:<bytes>\n", so a test sees exactly the arguments the program
// received from the system, blanks and quotes included.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  for (int i = 2; i < argc; ++i) std::fprintf(out, "%zu:%s\n", std::strlen(argv[i]), argv[i]);
  return std::fclose(out) == 0 ? 0 : 1;
}
