// Fuzzes the rewriting of the server's configuration template. The input is
// three lines (host name, server directory, runtime directory) followed by
// the template. Checked on every input: the output file is always written
// whole, and it holds exactly what the in-memory rewrite gives; a template
// without any "=" comes out unchanged.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "qxsetup/genwardendconf.h"

namespace {

namespace fs = std::filesystem;

// One scratch folder per fuzzing process, removed at exit.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    path_ = (fs::temp_directory_path() / ("genconf-fuzz-" + std::to_string(random()))).string();
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string_view NextLine(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

std::string ReadText(const std::string& path) {
  platform::files::unique_file in = platform::files::Open(path, "rt");
  qxfuzz::Check(static_cast<bool>(in), "the written file can be read back");
  std::string text;
  for (int c = std::getc(in.get()); c != EOF; c = std::getc(in.get())) text += static_cast<char>(c);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const ScratchDir scratch;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string host(NextLine(input));
  const std::string serverDir(NextLine(input));
  const std::string runtimeDir(NextLine(input));
  const qx::ServerConfValues values{host, serverDir, runtimeDir};

  const std::string templatePath = scratch.File("sendrald.conf.template");
  const std::string outputPath = scratch.File("sendrald.conf");
  qxfuzz::Check(platform::files::WriteAtomically(templatePath, input), "the template is written");
  qxfuzz::Check(qx::WriteServerConf(templatePath, values, outputPath), "the output is written");

  platform::files::unique_file templateFile = platform::files::Open(templatePath, "rt");
  qxfuzz::Check(static_cast<bool>(templateFile), "the template can be opened");
  const std::string expected = qx::RewriteServerConfTemplate(templateFile.get(), values);
  const std::string written = ReadText(outputPath);
  qxfuzz::Check(written == expected, "the output file holds the whole rewrite");
  if (input.find('=') == std::string_view::npos) {
    qxfuzz::Check(written == ReadText(templatePath), "a template without entries is copied unchanged");
  }
  return 0;
}
