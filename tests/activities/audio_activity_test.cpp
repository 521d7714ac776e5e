#include <gtest/gtest.h>

#include "activities/modules/client_info.h"
#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

class AudioActivityTest : public ApiTest {
 protected:
  // A record as the watchers send it; `start`/`end` in the sending form.
  static Json audio(const std::string& start, const std::string& end, std::int64_t duration = 600) {
    return Json{{"start_time", start},
                {"end_time", end},
                {"duration", duration},
                {"start_app", "Teams"},
                {"start_title", "定例会議"}};
  }
  Reply create(const Json& body) { return post_json("/api/AudioActivity/CreateActivity/", body); }
  Reply create_bulk(const Json& body) {
    return post_json("/api/AudioActivity/CreateActivity/bulk/", body);
  }
  Reply list(const std::string& start, const std::string& end) {
    return get("/api/AudioActivity/Activity/?start=" + start + "&end=" + end);
  }
};

TEST_F(AudioActivityTest, CreateFillsTheLongestWindowAndClearsTheUsersPair) {
  // Stretch 09:00–09:10 Tokyo. "b" sums 100 s, "a" 60 s; the blank period is
  // longest but never counts; a record that began before the stretch is not taken.
  insert_activities({{"2024-05-01 08:50:00", 3000, "before"},
                     {"2024-05-01 09:00:00", 60, "a"},
                     {"2024-05-01 09:01:00", 40, "b"},
                     {"2024-05-01 09:02:00", 500, "blank", "blank"},
                     {"2024-05-01 09:09:00", 60, "b"}});
  Json body = audio("2024-05-01 00:00:00.000000+0000", "2024-05-01 09:10:00.5+09:00");
  body["another_app"] = "mine";
  body["longest_app"] = "sent";
  auto r = create(body);
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body,
            R"({"id":1,"start_time":"2024-05-01T09:00:00+09:00",)"
            R"("end_time":"2024-05-01T09:10:00.500000+09:00","duration":600,"start_app":"Teams",)"
            R"("start_title":"定例会議","longest_app":"editor","longest_title":"b",)"
            R"("another_app":null,"another_title":null,"selected":0,"show_policy":0})");
  EXPECT_EQ(query_text("SELECT end_time FROM activities_audioactivity"),
            "2024-05-01 00:10:00.500000");
}

TEST_F(AudioActivityTest, AStretchWithoutWindowRecordsHasNoLongestPair) {
  insert_activities({{"2024-05-01 09:05:00", 500, "blank", "blank"}});
  auto r = create(audio("2024-05-01 00:00:00.0+0000", "2024-05-01 00:10:00.0Z"));
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_TRUE(r.json()["longest_app"].is_null());
  EXPECT_TRUE(r.json()["longest_title"].is_null());
}

TEST_F(AudioActivityTest, TiedGroupsAnswerThePairThatStartedFirst) {
  insert_activities({{"2024-05-01 09:01:00", 30, "late"},
                     {"2024-05-01 09:02:00", 30, "early"},
                     {"2024-05-01 09:00:00", 30, "early"},
                     {"2024-05-01 09:03:00", 30, "late"}});
  auto r = create(audio("2024-05-01 00:00:00.0+0000", "2024-05-01 00:10:00.0+0000"));
  EXPECT_EQ(r.json()["longest_title"], "early");
}

TEST_F(AudioActivityTest, PostingTheSameStretchTwiceIsRefusedUnderBothTimes) {
  Json body = audio("2024-05-01 00:00:00.0+0000", "2024-05-01 00:10:00.0+0000");
  ASSERT_EQ(create(body).status, 201);
  auto r = create(body);
  EXPECT_EQ(r.status, 400);
  EXPECT_TRUE(r.json().contains("start_time"));
  EXPECT_TRUE(r.json().contains("end_time"));
  EXPECT_EQ(count_rows("activities_audioactivity"), 1);
}

TEST_F(AudioActivityTest, MalformedTimesOrBodiesFailWithoutStoring) {
  for (const Json& body :
       {audio("2024-05-01 00:00:00+0000", "2024-05-01 00:10:00.0+0000"),
        audio("2024-05-01 00:00:00.0", "2024-05-01 00:10:00.0+0000"),
        Json{{"end_time", "2024-05-01 00:10:00.0+0000"}}, Json("text"), Json(12)}) {
    auto r = create(body);
    EXPECT_EQ(r.status, 500) << body.dump();
    EXPECT_FALSE(r.is_json());
  }
  EXPECT_EQ(count_rows("activities_audioactivity"), 0);
}

TEST_F(AudioActivityTest, AListIsValidatedWholeAndStoredInOneBatch) {
  ASSERT_EQ(create(audio("2024-05-01 00:00:00.0+0000", "2024-05-01 00:10:00.0+0000")).status, 201);
  Json bad = audio("2024-05-01 01:00:00.0+0000", "2024-05-01 01:10:00.0+0000");
  bad["selected"] = 3;
  Json list = Json::array({audio("2024-05-01 02:00:00.0+0000", "2024-05-01 02:10:00.0+0000"), bad,
                           audio("2024-05-01 00:00:00.0+0000", "2024-05-01 03:10:00.0+0000")});
  auto r = create_bulk(list);
  ASSERT_EQ(r.status, 400) << r.body;
  ASSERT_EQ(r.json().size(), 3u);
  EXPECT_EQ(r.json()[0], Json::object());
  EXPECT_TRUE(r.json()[1].contains("selected"));
  EXPECT_TRUE(r.json()[2].contains("start_time"));
  EXPECT_FALSE(r.json()[2].contains("end_time"));
  EXPECT_EQ(count_rows("activities_audioactivity"), 1);

  list.erase(1);
  list.erase(1);
  list.push_back(audio("2024-05-01 04:00:00.0+0000", "2024-05-01 04:10:00.0+0000"));
  r = post_json("/api/AudioActivity/CreateActivity/", list);  // both paths take lists
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.json()[0]["id"], 2);
  EXPECT_EQ(r.json()[1]["start_time"], "2024-05-01T13:00:00+09:00");
}

TEST_F(AudioActivityTest, TwoRecordsOfOneListWithTheSameStartStoreNothing) {
  auto r =
      create_bulk(Json::array({audio("2024-05-01 00:00:00.0+0000", "2024-05-01 00:10:00.0+0000"),
                               audio("2024-05-01 00:00:00.0+0000", "2024-05-01 00:20:00.0+0000")}));
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(count_rows("activities_audioactivity"), 0);
}

TEST_F(AudioActivityTest, ListingIsInclusiveAscendingAndFormatted) {
  ASSERT_EQ(create(audio("2024-05-01 01:00:00.0+0000", "2024-05-01 01:10:00.0+0000")).status, 201);
  ASSERT_EQ(create(audio("2024-05-01 00:00:00.25+0000", "2024-05-01 00:10:00.0+0000")).status, 201);
  auto r = list("2024-05-01%2009:00:00.25", "2024-05-01%2010:00:00.0");
  ASSERT_EQ(r.status, 200);
  ASSERT_EQ(r.json().size(), 2u);
  EXPECT_EQ(r.json()[0]["start_time"], "2024-05-01 09:00:00");
  EXPECT_EQ(r.json()[0]["end_time"], "2024-05-01 09:10:00");
  EXPECT_EQ(r.json()[1]["id"], 1);
  EXPECT_EQ(list("2024-05-01%2009:00:00.26", "2024-05-01%2009:59:59.0").json().size(), 0u);
  EXPECT_EQ(get("/api/AudioActivity/Activity/?start=2024-05-01%2009:00:00").status, 500);
  EXPECT_EQ(list("2024-05-01", "2024-05-02").status, 500);
}

TEST_F(AudioActivityTest, UpdateChangesTheUsersChoiceAndChecksOthersOnly) {
  ASSERT_EQ(create(audio("2024-05-01 00:00:00.0+0000", "2024-05-01 00:10:00.0+0000")).status, 201);
  ASSERT_EQ(create(audio("2024-05-01 01:00:00.0+0000", "2024-05-01 01:10:00.0+0000")).status, 201);
  auto r = patch_json("/api/AudioActivity/UpdateActivity/1/",
                      Json{{"another_app", "Zoom"},
                           {"another_title", "1on1"},
                           {"selected", 2},
                           {"start_time", "2024-05-01 09:00:00"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["another_app"], "Zoom");
  EXPECT_EQ(r.json()["selected"], 2);
  EXPECT_EQ(patch_json("/api/AudioActivity/UpdateActivity/1/", Json{{"show_policy", 3}}).status,
            400);
  r = patch_json("/api/AudioActivity/UpdateActivity/1/", Json{{"end_time", "2024-05-01 10:10:00"}});
  EXPECT_EQ(r.status, 400);
  EXPECT_TRUE(r.json().contains("end_time"));
  EXPECT_EQ(put_json("/api/AudioActivity/UpdateActivity/1/", Json{{"selected", 1}}).status, 400);
  EXPECT_EQ(patch_json("/api/AudioActivity/UpdateActivity/99/", Json{{"selected", 1}}).status, 404);
  EXPECT_EQ(get("/api/AudioActivity/UpdateActivity/1/").status, 405);
}

class DaemonSettingsTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    std::filesystem::create_directories(paths().config_dir());
    std::filesystem::copy_file(resource_dir() / "media" / "audio_settings.json",
                               paths().audio_settings());
  }
  std::string audio_file() const { return read_text(paths().audio_settings()); }
};

TEST_F(DaemonSettingsTest, GetShowsTheChosenFileAndStoresTheProcessId) {
  auto r = get("/api/Activity/DaemonSettings/1/?file=AUDIO&process_id=4242");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json()["RATE"], 44100);
  EXPECT_EQ(r.json().size(), 11u);
  EXPECT_EQ(activities::ClientInfo::instance().pid(), 4242);
  // Any other `file` value reads the daemon settings file, which does not exist.
  r = get("/api/Activity/DaemonSettings/x/?file=video");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body,
            R"({"Poll_time":null,"Loop_back_device":"","Host_api":"","FORMAT":"",)"
            R"("CHANNELS":null,"RATE":null,"CHUNK":null,"Silence_threshold":null,)"
            R"("Start_frame_threshold":null,"End_frame_threshold":null,"RETRY_INTERVAL":null})");
  EXPECT_EQ(get("/api/Activity/DaemonSettings/1/?process_id=abc").status, 500);
  EXPECT_EQ(get("/api/Activity/DaemonSettings/").status, 404);
}

TEST_F(DaemonSettingsTest, PatchChangesOneKeyAndKeepsTheRestWithKeysOfItsOwn) {
  // A key beyond the eleven that the file already holds stays in its place.
  write_text(paths().audio_settings(),
             "{\"Poll_time\": 0.2, \"\u30e1\u30e2\": \"\u53e4\u3044\", \"RATE\": 44100, "
             "\"Loop_back_device\": \"BlackHole\", \"Host_api\": \"Core Audio\", "
             "\"FORMAT\": \"int16\", \"CHANNELS\": 1, \"CHUNK\": 1024, "
             "\"Silence_threshold\": 10, \"Start_frame_threshold\": 10, "
             "\"End_frame_threshold\": 50, \"RETRY_INTERVAL\": 50}");
  auto r = patch_json("/api/Activity/DaemonSettings/1/?file=audio", Json{{"Poll_time", 0.5}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["Poll_time"], 0.5);
  EXPECT_FALSE(r.json().contains("メモ"));
  EXPECT_EQ(audio_file(),
            "{\n    \"Poll_time\": 0.5,\n    \"\\u30e1\\u30e2\": \"\\u53e4\\u3044\",\n"
            "    \"RATE\": 44100,\n    \"Loop_back_device\": \"BlackHole\",\n"
            "    \"Host_api\": \"Core Audio\",\n    \"FORMAT\": \"int16\",\n    \"CHANNELS\": 1,\n"
            "    \"CHUNK\": 1024,\n    \"Silence_threshold\": 10,\n"
            "    \"Start_frame_threshold\": 10,\n    \"End_frame_threshold\": 50,\n"
            "    \"RETRY_INTERVAL\": 50\n}");
  EXPECT_FALSE(get("/api/Activity/DaemonSettings/1/?file=audio").json().contains("メモ"));
}

TEST_F(DaemonSettingsTest, ChangesBeyondTheElevenKeysTheirTypesOrSaneSizesAreRefused) {
  const std::string before = audio_file();
  struct Case {
    const char* what;
    Json change;
    const char* key;  // where the message stands
  } cases[] = {
      {"a key of its own", Json{{"メモ", "新しい"}}, "non_field_errors"},
      {"a huge key", Json{{std::string(100000, 'k'), 1}}, "non_field_errors"},
      {"a text for an integer", Json{{"RATE", "fast"}}, "RATE"},
      {"a nested value", Json{{"RATE", Json::array({Json::array({1})})}}, "RATE"},
      {"an object for a text", Json{{"FORMAT", Json::object()}}, "FORMAT"},
      {"null", Json{{"CHANNELS", nullptr}}, "CHANNELS"},
      {"a huge text", Json{{"Host_api", std::string(50000, 'x')}}, "Host_api"},
      {"a zero poll time", Json{{"Poll_time", 0}}, "Poll_time"},
      {"an endless rate", Json{{"RATE", 1e300}}, "RATE"},
      {"one good, one bad", Json{{"Poll_time", 0.5}, {"CHUNK", -1}}, "CHUNK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* file : {"?file=audio", ""}) {
      auto r = patch_json(std::string("/api/Activity/DaemonSettings/1/") + file, c.change);
      ASSERT_EQ(r.status, 400) << r.body.substr(0, 300);
      EXPECT_TRUE(r.json().contains(c.key)) << r.body.substr(0, 300);
      EXPECT_LT(r.body.size(), 1000u);
    }
    EXPECT_EQ(audio_file(), before);
  }
  EXPECT_FALSE(std::filesystem::exists(paths().daemon_settings()));
  // Numbers the dashboard sends are taken, texts of numbers too.
  auto r = patch_json("/api/Activity/DaemonSettings/1/?file=audio",
                      Json{{"RATE", "48000"}, {"CHANNELS", 2.0}, {"Silence_threshold", 0}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["RATE"], 48000);
}

TEST_F(DaemonSettingsTest, UnreadableOrUnconvertibleFilesFail) {
  // No daemon settings file: PUT cannot merge into it and writes nothing.
  EXPECT_EQ(put_json("/api/Activity/DaemonSettings/1/", Json{{"RATE", 1}}).status, 500);
  EXPECT_FALSE(std::filesystem::exists(paths().daemon_settings()));
  // A value in the file that cannot be shown as its type.
  std::string file = audio_file();
  file.replace(file.find("44100"), 5, "\"fast\"");
  write_text(paths().audio_settings(), file);
  EXPECT_EQ(get("/api/Activity/DaemonSettings/1/?file=audio").status, 500);
  write_text(paths().audio_settings(), "[1, 2]");
  EXPECT_EQ(get("/api/Activity/DaemonSettings/1/?file=audio").status, 500);
  write_text(paths().audio_settings(), "null");
  EXPECT_EQ(get("/api/Activity/DaemonSettings/1/?file=audio").json()["RATE"], nullptr);
  EXPECT_EQ(patch_json("/api/Activity/DaemonSettings/1/?file=audio", Json{{"RATE", 1}}).status,
            500);
  EXPECT_EQ(audio_file(), "null");
}

}  // namespace
}  // namespace vk::testing
