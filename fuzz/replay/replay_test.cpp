// Feeds every seed of every fuzz target's corpus through the target's entry
// function, so that what the fuzzers once found stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/replay/targets.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusRoot() { return fs::path(qxtest::SourceDir()) / "fuzz" / "corpus"; }

// Binary mode keeps line ends and control bytes as the fuzzer stored them. A file that cannot be
// opened gives an empty vector, the same as an empty seed.
std::vector<uint8_t> ReadSeed(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares targets and folders in both directions, so neither a target without seeds nor a renamed
// folder drops out of the replay unnoticed.
TEST(FuzzReplay, EveryTargetHasSeedsAndEveryCorpusATarget) {
  ASSERT_FALSE(qxfuzz::ReplayTargets().empty());
  std::set<std::string> names;
  for (const qxfuzz::Target& target : qxfuzz::ReplayTargets()) {
    names.insert(target.name);
    const fs::path corpus = CorpusRoot() / target.name;
    EXPECT_TRUE(fs::is_directory(corpus) && !fs::is_empty(corpus)) << "no seeds in " << corpus.string();
  }
  // Plain files count too: anything directly in the corpus root that is not named after a target
  // fails here.
  for (const fs::directory_entry& corpus : fs::directory_iterator(CorpusRoot())) {
    EXPECT_EQ(names.count(corpus.path().filename().string()), 1u) << "no target for " << corpus.path().string();
  }
}

TEST(FuzzReplay, SeedsPassEveryTarget) {
  for (const qxfuzz::Target& target : qxfuzz::ReplayTargets()) {
    const fs::path corpus = CorpusRoot() / target.name;
    // Iterating a missing folder would throw; the test above already reports it.
    if (!fs::is_directory(corpus)) continue;
    for (const fs::directory_entry& seed : fs::directory_iterator(corpus)) {
      SCOPED_TRACE(seed.path().string());
      const std::vector<uint8_t> data = ReadSeed(seed.path());
      // Catches only a nonzero return. A failed Check aborts the whole test process, so no later
      // seed runs.
      EXPECT_EQ(target.entry(data.data(), data.size()), 0);
    }
  }
}

}  // namespace
