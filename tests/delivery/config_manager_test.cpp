#include "delivery/config_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/files.h"
#include "testing/temp_dir.h"

namespace vk::delivery {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

// The default text, one element per line.
const std::vector<std::string> kDefaultLines = {
    "",
    "[DEFAULT]",
    "# ウインドウ情報の取得間隔(秒)",
    "Poll_time = 1",
    "",
    "# タイムゾーン",
    "Time_zone = Asia/Tokyo",
    "",
    "#取得したイベントをどこに出力するかを設定",
    "#   HttpEventProducerLocal : ローカルにあるHTTPサーバ",
    "#   HttpEventProducer : リモートのHTTPサーバ",
    "#   FileEventProducer : ローカルファイル(csv形式で) ",
    "Ev_producer_class = HttpEventProducer",
    "",
    "# Http出力の場合の送信先URL",
    "Post_url = http://127.0.0.1:8000/vx/",
    "",
    "# サーバー認証のためのユーザ名、パスワード",
    "User_name =",
    "Password =",
    "",
    "# ファイル出力の場合の出力先とエンコーディング",
    "Data_file_path = ./data/",
    "Encoding = utf-8",
    "",
    "# ファイル出力先を切り替えるタイミング",
    "#   day : 一日単位",
    "#   week : 週単位",
    "#   month : 月単位",
    "File_rotate = day",
    "",
    "[Audio]",
    "# Audio設定をどこから読み込むかを指定",
    "# local: このファイルから読み込み",
    "# remote: httpサーバーから読み込み",
    "AUDIO_CONFIG_SOURCE = local ",
    "",
    "AUDIO_CONFIG_TARGET = config.ini",
    "AUDIO_FILE_PREFIX = audio-",
    "Poll_time = 0.2",
    "Loop_back_device = BlackHole",
    "Host_api = Core Audio",
    "FORMAT = int16",
    "CHANNELS = 1",
    "RATE = 44100",
    "CHUNK = 1024",
    "Silence_threshold = 10",
    "Start_frame_threshold = 10",
    "End_frame_threshold = 50",
    "",
    "#送信リトライ間隔(Poll_time x RETRY_INTERVAL 秒)",
    "RETRY_INTERVAL = 50",
};

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(DefaultConfig, IsTheFiftyTwoLineTextByteForByte) {
  EXPECT_EQ(default_config_text(Platform::kLinux), join_lines(kDefaultLines));
  EXPECT_EQ(default_config_text(Platform::kMacOS), join_lines(kDefaultLines));
  auto windows = kDefaultLines;
  windows[40] = "Loop_back_device = VB-Audio";
  windows[41] = "Host_api = Windows WASAPI";
  windows[44] = "RATE = 48000";
  EXPECT_EQ(default_config_text(Platform::kWindows), join_lines(windows));
  EXPECT_EQ(kDefaultLines.size(), 52u);
}

class ConfigManagerTest : public ::testing::Test {
 protected:
  fs::path config_dir() const { return dir_ / "app" / "config"; }
  fs::path config_file() const { return config_dir() / "config.ini"; }
  testing::TempDir dir_;
};

TEST_F(ConfigManagerTest, ANewFileGetsTheDefaultTextAndOnlyItsOwnerMayReadIt) {
  ConfigManager config(config_dir(), Platform::kLinux);
  EXPECT_EQ(read_text(config_file()), join_lines(kDefaultLines));
  EXPECT_EQ(mode_of(config_file()), 0600u);
  EXPECT_FALSE(config.merge_with_default());
  EXPECT_EQ(config.get("DEFAULT", "Ev_producer_class"), "HttpEventProducer");
  EXPECT_EQ(config.get("DEFAULT", "User_name"), "");
  EXPECT_EQ(config.get("Audio", "AUDIO_CONFIG_SOURCE"), "local");  // the trailing blank is not part
  EXPECT_EQ(config.get("Audio", "Poll_time"), "0.2");
  EXPECT_EQ(config.get("DEFAULT", "Poll_time"), "1");
  EXPECT_EQ(config.get("Audio", "Time_zone"), std::nullopt);  // sections hold only their own keys
  EXPECT_EQ(config.get("Nowhere", "Poll_time", "fallback"), "fallback");
  EXPECT_EQ(config.get("DEFAULT", "poll_time"), std::nullopt);  // keys are case-sensitive
}

TEST_F(ConfigManagerTest, AnOlderFileKeepsItsLinesAndGainsTheMissingKeys) {
  write_text(config_file(),
             "[DEFAULT]\n"
             "# my own comment\n"
             "Poll_time = 2\n"
             "My_key = mine\n"
             "\n"
             "; a trailing comment\n");
  ConfigManager config(config_dir(), Platform::kLinux);
  std::string text = read_text(config_file());
  EXPECT_EQ(text.rfind("[DEFAULT]\n# my own comment\nPoll_time = 2\nMy_key = mine\n"
                       "Time_zone = Asia/Tokyo\nEv_producer_class = HttpEventProducer\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("User_name =\nPassword =\n"), std::string::npos) << text;
  EXPECT_NE(text.find("File_rotate = day\n\n; a trailing comment\n\n[Audio]\n"
                      "AUDIO_CONFIG_SOURCE = local\nAUDIO_CONFIG_TARGET = config.ini\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("# ウインドウ"), std::string::npos);  // no comments of the defaults
  EXPECT_EQ(config.get("DEFAULT", "Poll_time"), "2");
  EXPECT_EQ(config.get("DEFAULT", "My_key"), "mine");
  for (const auto& section : config.default_config().sections()) {
    for (const auto& key : config.default_config().keys(section)) {
      EXPECT_TRUE(config.get(section, key).has_value()) << section << " " << key;
    }
  }
  EXPECT_EQ(config.config().keys("Audio").size(), 14u);
  EXPECT_EQ(mode_of(config_file()), 0600u);
  // Read again, nothing is missing and nothing changes.
  ConfigManager again(config_dir(), Platform::kLinux);
  EXPECT_EQ(read_text(config_file()), text);
}

TEST_F(ConfigManagerTest, DataFilePathStartingWithDotSlashIsInTheConfigFolder) {
  struct Case {
    const char* value;
    std::string expected;
  } cases[] = {
      {"./data/", (config_dir() / "data").string() + "/"},
      {"./", config_dir().string() + "/"},
      {"/tmp/out/", "/tmp/out/"},
      {"relative/", "relative/"},
  };
  for (const auto& c : cases) {
    write_text(config_file(), std::string("[DEFAULT]\nData_file_path = ") + c.value + "\n");
    ConfigManager config(config_dir(), Platform::kLinux);
    EXPECT_EQ(config.data_file_path(), c.expected) << c.value;
  }
}

TEST_F(ConfigManagerTest, AFileThatIsNotIniNamesItselfAndTheLine) {
  write_text(config_file(), "[DEFAULT]\nPoll_time = 1\nthis line has no equals sign\n");
  try {
    ConfigManager config(config_dir(), Platform::kLinux);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(config_file().string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
}

TEST(IniDocument, SetRewritesOnlyTheKeysLineAndKeepsCrLf) {
  auto doc =
      IniDocument::parse("; head\r\n[A]\r\nkey = old\r\n  continued\r\nother: 1\r\n\r\n[B]\r\n");
  EXPECT_EQ(doc.get("A", "key"), "old\ncontinued");
  EXPECT_EQ(doc.get("A", "other"), "1");
  doc.set("A", "key", "new");
  doc.set("B", "added", "");
  doc.set("B", "multi", "one\ntwo");
  EXPECT_EQ(
      doc.text(),
      "; head\r\n[A]\r\nkey = new\r\nother: 1\r\n\r\n[B]\r\nadded =\r\nmulti = one\r\n\ttwo\r\n");
  EXPECT_EQ(IniDocument::parse(doc.text()).get("B", "multi"), "one\ntwo");
}

TEST(IniDocument, RejectsWhatItCannotKeep) {
  for (const char* text : {"key = before any section\n", "[A]\n[A]\n", "[A]\nk = 1\nk = 2\n",
                           "[A\n", "[A]\n= no key\n"}) {
    EXPECT_THROW(IniDocument::parse(text), IniError) << text;
  }
}

}  // namespace
}  // namespace vk::delivery
