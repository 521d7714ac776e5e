#include "ai/tokenizer.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace vk::ai {
namespace {

const Tokenizer& tokenizer() { return *shared_tokenizer(); }

TEST(TokenizeTest, KeepsContentWordsAndDropsParticlesAuxiliariesAndSymbols) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"報告書を作成しました。", "報告 書 作成 し"},
      {"会議資料の作成 - Word", "会議 資料 作成 - Word"},
      {"の、。！", ""},
      {"", ""},
      {"Editor   report", "Editor report"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tokenize(tokenizer(), c.text), c.expected) << c.text;
  }
}

TEST(TokenizeTest, AcceptsInvalidUtf8AndNulBytes) {
  std::string text = std::string("abc\xff\xfe", 5) + std::string("\0def", 4);
  // The words around them are kept, the bytes themselves are not.
  EXPECT_EQ(tokenize(tokenizer(), text), "abc def");
}

TEST(TokenizerTest, ReportsBlanksBetweenMorphemes) {
  auto ms = tokenizer().analyse("Editor report東京");
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(ms[0].surface, "Editor");
  EXPECT_FALSE(ms[0].blank_before);
  EXPECT_TRUE(ms[1].blank_before);
  EXPECT_FALSE(ms[2].blank_before);
  EXPECT_EQ(ms[2].main_pos(), "名詞");
}

TEST(TokenizerTest, OneSharedInstanceEvenWhenFirstAskedFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<const Tokenizer*> seen(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&seen, i] { seen[i] = shared_tokenizer().get(); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<const Tokenizer*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(TokenizerTest, BadDictionaryIsAClearError) {
  EXPECT_THROW(Tokenizer("-d /nonexistent/dictionary"), TokenizerError);
}

}  // namespace
}  // namespace vk::ai
