// The watchers' side of the privacy rules: samples are screened before the
// watcher sees them, so the CSV producer's files never hold an excluded title.
#include "watchers/private_window_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "delivery/file_event_producer.h"
#include "delivery/test_support.h"
#include "privacy/rule_book.h"
#include "testing/temp_dir.h"
#include "watchers/watcher_fakes.h"
#include "watchers/window_watcher.h"

namespace vk::watchers {
namespace {
namespace fs = std::filesystem;

privacy::PrivacyRule rule(const std::string& title, privacy::Action action) {
  privacy::PrivacyRule r;
  r.id = 1;
  r.title_pattern = title;
  r.action = action;
  return r;
}

class PrivateWindowProbeTest : public ::testing::Test {
 protected:
  PrivateWindowProbeTest() {
    privacy::write_rule_book(
        rules_file(),
        {{rule("TOP-SECRET", privacy::Action::kOmit), rule("給与", privacy::Action::kRedact)}, 3});
  }
  fs::path rules_file() const { return dir_ / "config" / "privacy_rules.json"; }
  fs::path csv_dir() const { return dir_ / "csv"; }

  // The text of every CSV file the producer wrote.
  std::string csv_bytes() const {
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(csv_dir())) {
      if (e.is_regular_file()) all += testing::read_text(e.path());
    }
    return all;
  }

  testing::TempDir dir_;
  privacy::RuleSource source_{rules_file()};
  testing::FixedWindowProbe fixed_;
};

TEST_F(PrivateWindowProbeTest, SamplesArriveScreenedForRecordsAndForLabels) {
  PrivateWindowProbe window(fixed_, source_, privacy::Subject::kWindowRecord);
  PrivateWindowProbe label(fixed_, source_, privacy::Subject::kLabel);
  fixed_.sample = {"editor", "TOP-SECRET plan"};
  EXPECT_EQ(window.get_window_info(), (WindowSample{"blank", "blank"}));
  EXPECT_TRUE(is_blank_window(window.get_window_info()));
  EXPECT_EQ(label.get_window_info(), (WindowSample{"非公開", "非公開"}));
  fixed_.sample = {"browser", "給与 5月"};
  EXPECT_EQ(window.get_window_info(), (WindowSample{"browser", "非公開"}));
  fixed_.sample = {"browser", "news"};
  EXPECT_EQ(window.get_window_info(), (WindowSample{"browser", "news"}));
}

TEST_F(PrivateWindowProbeTest, ARuleAddedWhileWatchingAppliesToTheNextSample) {
  PrivateWindowProbe window(fixed_, source_, privacy::Subject::kWindowRecord);
  fixed_.sample = {"chat", "DM with Ann"};
  EXPECT_EQ(window.get_window_info().title, "DM with Ann");
  privacy::write_rule_book(rules_file(), {{rule("DM with", privacy::Action::kRedact)}, 2});
  EXPECT_EQ(window.get_window_info().title, "非公開");
}

TEST_F(PrivateWindowProbeTest, TheCsvProducerNeverWritesAnExcludedTitle) {
  const Instant t0 = testing::at("2024-05-01T00:00:00Z");
  testing::FakeClock clock(t0);
  testing::ScriptedWindowProbe scripted;
  testing::ManualListeners listeners;
  PrivateWindowProbe probe(scripted, source_, privacy::Subject::kWindowRecord);
  {
    delivery::FileEventProducer producer(csv_dir().string() + "/", "utf-8", "day", "UTC", "",
                                         clock);
    WindowWatcher watcher({probe, producer, listeners, clock,
                           [&clock](Seconds d) { testing::advance(clock, d.count()); }},
                          Seconds(1), "UTC");
    for (const WindowSample& s :
         {WindowSample{"editor", "TOP-SECRET plan"}, WindowSample{"editor", "TOP-SECRET plan"},
          WindowSample{"editor", "TOP-SECRET memo"}, WindowSample{"browser", "給与 5月"},
          WindowSample{"editor", "notes"}, WindowSample{"browser", "news"}}) {
      scripted.push(s);
      if (listeners.keyboard) listeners.key();
      watcher.poll();
    }
    producer.close();
  }
  const std::string csv = csv_bytes();
  EXPECT_EQ(csv.find("TOP-SECRET"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("給与"), std::string::npos) << csv;
  // The omitted stretch is one blank record without input counts.
  EXPECT_NE(csv.find(",0,0,0,0,blank,blank"), std::string::npos) << csv;
  EXPECT_NE(csv.find("browser,非公開"), std::string::npos) << csv;
  EXPECT_NE(csv.find("editor,notes"), std::string::npos) << csv;
}

}  // namespace
}  // namespace vk::watchers
