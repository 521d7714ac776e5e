#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/logging.h"
#include "shell/file_change_watcher.h"
#include "shell/options.h"
#include "shell/producer_config.h"
#include "shell/watcher_runs.h"
#include "testing/temp_dir.h"
#include "testing/wait_until.h"

namespace vk::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

TEST(Options, ReadsTheFlags) {
  auto o = parse_options({"--headless", "--no-watchers", "--resources", "/r"});
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.no_watchers);
  EXPECT_EQ(o.resources, fs::path("/r"));
  EXPECT_THROW(parse_options({"--resources"}), std::invalid_argument);
  EXPECT_THROW(parse_options({"--bogus"}), std::invalid_argument);
}

TEST(Options, TheResourcesBesideTheProgramComeFirstThenThoseOfAnInstallation) {
  testing::TempDir dir;
  const fs::path bin = dir / "bin";
  const fs::path installed = installed_resources_from_bin();
  EXPECT_EQ(installed, fs::path("../share/ve-karo"));
  fs::create_directories(bin);
  EXPECT_EQ(resource_dir_near(bin, installed), bin / "resources");  // named when none exists
  fs::create_directories(dir / "share" / "ve-karo");
  EXPECT_EQ(resource_dir_near(bin, installed), dir / "share" / "ve-karo");
  fs::create_directories(bin / "resources");
  EXPECT_EQ(resource_dir_near(bin, installed), bin / "resources");
  EXPECT_EQ(resource_dir(parse_options({"--resources", "/r"}), bin / "ve-karo"), fs::path("/r"));
}

TEST(ProducerConfig, DefaultUnlessTheFileNamesAnother) {
  testing::TempDir dir;
  auto file = dir / "config.ini";
  EXPECT_EQ(read_producer_class(file), "HttpEventProducerLocal");
  testing::write_text(file, "[DEFAULT]\nev_producer_class = FileEventProducer\n");
  EXPECT_EQ(read_producer_class(file), "FileEventProducer");
  testing::write_text(file, "[DEFAULT]\nother = 1\n");
  EXPECT_EQ(read_producer_class(file), "HttpEventProducerLocal");
  testing::write_text(file, "no section here\n");
  EXPECT_EQ(read_producer_class(file), "HttpEventProducerLocal");
}

TEST(FileChangeWatcher, EveryChangeOfTheTimeCountsOnceAndAMissingFileIsNot) {
  testing::TempDir dir;
  auto file = dir / "audio_settings.json";
  int calls = 0;
  FileChangeWatcher w(file, [&] { ++calls; });
  EXPECT_FALSE(w.poll());  // missing
  testing::write_text(file, "{}");
  auto t0 = fs::last_write_time(file);
  EXPECT_TRUE(w.poll());  // appeared
  EXPECT_FALSE(w.poll());
  fs::last_write_time(file, t0 + seconds(5));
  fs::last_write_time(file, t0 + seconds(9));  // two writes between polls: one change
  EXPECT_TRUE(w.poll());
  EXPECT_FALSE(w.poll());
  fs::last_write_time(file, t0 - hours(1));  // restored from a backup
  EXPECT_TRUE(w.poll());
  fs::remove(file);
  EXPECT_FALSE(w.poll());
  EXPECT_EQ(calls, 3);
}

// A watcher entry that counts its runs and returns when asked to stop.
struct CountingWatcher {
  std::atomic<int> started{0};
  std::atomic<int> live{0};
  WatcherEntry entry() {
    return [this](StopFlag& stop, bool stand_alone, int) {
      EXPECT_FALSE(stand_alone);
      ++started;
      ++live;
      while (!stop.wait_for(milliseconds(5))) {
      }
      --live;
    };
  }
};

TEST(WatcherRuns, RestartReplacesTheAudioRunOnlyWhileRecording) {
  CountingWatcher audio, window;
  {
    WatcherRuns runs(9416, {audio.entry(), window.entry()});
    runs.start_initial();
    runs.term_handler();
    ASSERT_TRUE(testing::wait_until("the restarted audio run and the first window run", [&] {
      return audio.started == 2 && audio.live == 1 && window.live == 1;
    }));
    EXPECT_EQ(window.started, 1);

    runs.toggle_action();  // stop
    EXPECT_FALSE(runs.is_running());
    EXPECT_EQ(audio.live, 0);
    EXPECT_EQ(window.live, 0);
    runs.term_handler();  // nothing while stopped
    EXPECT_EQ(audio.started, 2);

    runs.toggle_action();  // start
    ASSERT_TRUE(testing::wait_until("both runs live again",
                                    [&] { return audio.live == 1 && window.live == 1; }));
    EXPECT_EQ(audio.started, 3);
    EXPECT_EQ(window.started, 2);
  }
  // Every run has been joined: a run started behind the test's back (by the
  // restart while stopped, say) would show here.
  EXPECT_EQ(audio.started, 3);
  EXPECT_EQ(window.started, 2);
  EXPECT_EQ(audio.live, 0);
  EXPECT_EQ(window.live, 0);
}

}  // namespace
}  // namespace vk::shell
