// Every committed corpus entry, and the large seeds generate_seeds.py writes,
// through the same entry points as the fuzz targets: the process must survive
// each and answer as a server would (200 read, 400 refused). An entry whose
// name begins with "read-" must be read and one beginning with "refused-"
// refused; the fuzzers' own finds may be either.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/entry_points.h"

namespace vk::fuzz {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*feed)(std::string_view);
};

const Target kTargets[] = {
    {"json_body", feed_json_body},         {"query", feed_query},
    {"csv_import", feed_csv_import},       {"http_request", feed_http_request},
    {"settings", feed_settings},           {"uploaded_database", feed_uploaded_database},
    {"compound_text", feed_compound_text},
};

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> entries_of(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  return files;
}

class CorpusReplayTest : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplayTest, EveryEntryIsAnsweredSanely) {
  const Target& t = GetParam();
  std::vector<fs::path> files = entries_of(fs::path(VK_FUZZ_CORPUS) / t.name);
  ASSERT_FALSE(files.empty()) << "no committed corpus for " << t.name;
  for (const auto& f : entries_of(fs::path(VK_FUZZ_GENERATED) / t.name)) files.push_back(f);
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    const int status = t.feed(read_all(file));
    EXPECT_TRUE(status == 200 || status == 400) << name << " answered " << status;
    if (name.rfind("read-", 0) == 0) {
      EXPECT_EQ(status, 200) << name;
    } else if (name.rfind("refused-", 0) == 0) {
      EXPECT_EQ(status, 400) << name;
    }
  }
}

TEST(CorpusReplayTest, TheGeneratedSeedsAreThere) {
  EXPECT_FALSE(entries_of(fs::path(VK_FUZZ_GENERATED) / "json_body").empty())
      << "run generate_seeds.py (the ctest fixture fuzz_generate_seeds)";
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplayTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::fuzz
