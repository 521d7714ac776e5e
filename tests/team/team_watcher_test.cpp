// The stand-alone watchers' delivery in log-in mode (the real configuration
// file, producer, queue and session) against the collecting server on a real
// PostgreSQL.
#include <gtest/gtest.h>

#include "delivery/config_manager.h"
#include "delivery/producer_settings.h"
#include "delivery/remote_settings.h"
#include "team/accounts.h"
#include "team/team_rig.h"
#include "testing/temp_dir.h"
#include "testing/wait_until.h"

namespace vk::testing {
namespace {

Instant at(const std::string& text) { return *parse_iso_input(text); }

// The producers of a stand-alone run of both watchers, as the runs build
// them from the watcher configuration: records queued on disk in the data
// directory, posted from a thread of their own.
struct Watchers {
  delivery::ConfigManager config;
  std::unique_ptr<delivery::EventProducer> window;
  std::unique_ptr<delivery::EventProducer> audio;

  explicit Watchers(const std::filesystem::path& config_dir) : config(config_dir) {
    auto settings = delivery::stand_alone_producer_settings(config);
    window = delivery::create_producer(settings);
    settings.records = delivery::RecordPath::kAudio;
    audio = delivery::create_producer(settings, "audio-");
  }
  ~Watchers() {
    audio->close();
    window->close();
  }
  delivery::EventProducer& window_producer() { return *window; }
  delivery::EventProducer& audio_producer() { return *audio; }
};

class TeamWatcherTest : public TeamServerTest {
 protected:
  // The watchers of a data directory of their own, signed in as `user`.
  std::unique_ptr<Watchers> watcher(const TempDir& home, const std::string& user,
                                    const std::string& password) {
    write_text(home / "config/config.ini",
               "[DEFAULT]\nEv_producer_class = HttpEventProducer\nPost_url = " + base_url() +
                   "\nUser_name = " + user + "\nPassword = " + password +
                   "\nTime_zone = Asia/Tokyo\n");
    return std::make_unique<Watchers>(home / "config");
  }

  static void window(Watchers& d, const std::string& start, const std::string& title,
                     int seconds = 60) {
    delivery::RecorderData data;
    data.start_time = at(start);
    data.strokes = 7;
    data.distance_x = 3;
    d.window_producer().createEvent(data, {"editor", title},
                                    data.start_time + std::chrono::seconds(seconds));
  }

  std::int64_t rows_of(const std::string& user, const std::string& table = "activities_activity") {
    return count("SELECT count(*) FROM " + table +
                 " r JOIN vk_user u ON u.id = r.user_id WHERE u.name = '" + user + "'");
  }
};

TEST_F(TeamWatcherTest, WindowAndAudioRecordsReachTheirUserWhoReadsThemBack) {
  add_user("alice");
  TempDir home;
  auto d = watcher(home, "alice", "pw-Secret-42");
  window(*d, "2024-05-01T09:00:00+09:00", "report", 600);
  window(*d, "2024-05-01T09:10:00+09:00", "mail", 120);
  d->audio_producer().createAudioActivityEvent({"zoom", "standup"}, at("2024-05-01T09:02:00+09:00"),
                                               at("2024-05-01T09:05:00+09:00"));
  ASSERT_TRUE(wait_until("two window records stored", [&] { return rows_of("alice") == 2; }));
  // the queue lets a record go once its answer is read, just after the commit
  EXPECT_TRUE(wait_until("the window records left the queue",
                         [&] { return d->window_producer().request_pool().empty(); }));
  ASSERT_TRUE(wait_until("the audio record stored",
                         [&] { return rows_of("alice", "activities_audioactivity") == 1; }));

  auto reader = logged_in("alice");
  auto day = reader->get(
      "api/Activity/time_period/?start=2024-05-01%2000:00:00.0&end=2024-05-02%2000:00:00.0");
  ASSERT_EQ(day.status, 200);
  ASSERT_EQ(day.json().size(), 2u);
  EXPECT_EQ(day.json()[0]["title"], "report");
  EXPECT_EQ(day.json()[0]["duration"], 600);
  EXPECT_EQ(day.json()[0]["strokes"], 7);
  auto merged = reader->get("api/Activity/merged_event/?show_policy=1");
  ASSERT_EQ(merged.json().size(), 4u) << merged.body;  // report, the call, rest of report, mail
  EXPECT_EQ(merged.json()[1]["title"], "zoom:standup");
}

TEST_F(TeamWatcherTest, ALostSessionIsRegainedAndNothingIsLost) {
  add_user("alice");
  TempDir home;
  auto d = watcher(home, "alice", "pw-Secret-42");
  window(*d, "2024-05-01T09:00:00+09:00", "first");
  ASSERT_TRUE(wait_until("the first record stored", [&] { return rows_of("alice") == 1; }));

  sql_->exec("DELETE FROM vk_session");  // expired, or ended by a password change
  window(*d, "2024-05-01T09:01:00+09:00", "second");
  window(*d, "2024-05-01T09:02:00+09:00", "third");
  ASSERT_TRUE(wait_until("the later records stored", [&] { return rows_of("alice") == 3; }));
  EXPECT_EQ(count("SELECT count(*) FROM vk_session"), 1);
  EXPECT_EQ(count("SELECT count(DISTINCT start_time) FROM activities_activity"), 3);
}

TEST_F(TeamWatcherTest, AWrongPasswordStoresNothingAndTheRecordsWaitForTheRightOne) {
  add_user("alice");
  TempDir home;
  auto d = watcher(home, "alice", "not-the-password");
  window(*d, "2024-05-01T09:00:00+09:00", "kept");
  ASSERT_TRUE(
      wait_until("the post refused", [&] { return !d->window_producer().request_pool().empty(); }));
  EXPECT_EQ(rows_of("alice"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM vk_session"), 0);

  team::set_password(*sql_, "alice", "not-the-password");
  d->window_producer().flushEvents();
  ASSERT_TRUE(wait_until("the waiting record stored", [&] { return rows_of("alice") == 1; }));
}

TEST_F(TeamWatcherTest, TwoUsersWatchersAreKeptApart) {
  add_user("alice");
  add_user("bob");
  TempDir alice_home, bob_home;
  auto a = watcher(alice_home, "alice", "pw-Secret-42");
  auto b = watcher(bob_home, "bob", "pw-Secret-42");
  // The same start on both computers: each user's own record.
  window(*a, "2024-05-01T09:00:00+09:00", "alice's report");
  window(*b, "2024-05-01T09:00:00+09:00", "bob's report");
  window(*b, "2024-05-01T09:05:00+09:00", "bob's mail");
  ASSERT_TRUE(wait_until("both users' records stored",
                         [&] { return rows_of("alice") == 1 && rows_of("bob") == 2; }));
  auto alice = logged_in("alice");
  auto list = alice->get("api/Activity/").json();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["title"], "alice's report");
  auto bob = logged_in("bob");
  EXPECT_EQ(bob->get("api/Activity/").json().size(), 2u);
}

TEST_F(TeamWatcherTest, TheAudioWatcherReadsTheSettingsOfItsOwnUser) {
  add_user("alice");
  add_user("bob");
  const std::string target = base_url() + "api/Activity/DaemonSettings/1/";
  auto bob = logged_in("bob");
  ASSERT_EQ(bob->patch("api/Activity/DaemonSettings/1/?file=audio", {{"RETRY_INTERVAL", 7}}).status,
            200);
  auto settings_of = [&](const std::string& user) {
    delivery::RemoteSettings remote(base_url(), user, "pw-Secret-42", true);
    return remote.get_settings(target, "audio").value_or(Json());
  };
  EXPECT_EQ(settings_of("bob")["RETRY_INTERVAL"], 7);
  EXPECT_EQ(settings_of("alice")["RETRY_INTERVAL"], 50);
  EXPECT_EQ(settings_of("alice")["Poll_time"], 0.2);
}

}  // namespace
}  // namespace vk::testing
