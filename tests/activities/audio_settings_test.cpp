#include <gtest/gtest.h>

#include "activities/modules/settings_file.h"
#include "activities/serializers/audio_settings_serializer.h"
#include "common/files.h"
#include "testing/temp_dir.h"

namespace vk::activities {
namespace {

TEST(SettingsFile, MergeKeepsPlacesAppendsNewKeysAndWritesTheFileFormat) {
  Json settings = Json::parse(R"({"b": 1, "a": {"x": [1, 2]}, "c": "z"})");
  merge_settings(settings, Json::parse(R"({"c": "日本", "new": null, "b": 2.5})"));
  EXPECT_EQ(settings_text(settings),
            "{\n"
            "    \"b\": 2.5,\n"
            "    \"a\": {\n"
            "        \"x\": [\n"
            "            1,\n"
            "            2\n"
            "        ]\n"
            "    },\n"
            "    \"c\": \"\\u65e5\\u672c\",\n"
            "    \"new\": null\n"
            "}");
  testing::TempDir dir;
  write_settings_file(dir / "s.json", settings);
  EXPECT_EQ(read_file(dir / "s.json"), settings_text(settings));
  std::string error;
  EXPECT_EQ(read_settings_file(dir / "s.json", &error), settings);
  EXPECT_FALSE(read_settings_file(dir / "missing.json", &error));
  EXPECT_FALSE(error.empty());
}

TEST(AudioSettingsView, ShowsTheElevenKeysInOrderConvertedToTheirTypes) {
  Json file = AudioSettings{}.to_json();
  file["extra"] = 1;
  file["Poll_time"] = "0.5";
  file["RATE"] = 48000.9;
  file["CHUNK"] = " 2048 ";
  file["FORMAT"] = 8;
  file["Host_api"] = nullptr;
  Json view = AudioSettingsSerializer::view(file);
  EXPECT_EQ(view.dump(),
            R"({"Poll_time":0.5,"Loop_back_device":"BlackHole","Host_api":null,"FORMAT":"8",)"
            R"("CHANNELS":1,"RATE":48000,"CHUNK":2048,"Silence_threshold":10,)"
            R"("Start_frame_threshold":10,"End_frame_threshold":50,"RETRY_INTERVAL":50})");
}

TEST(AudioSettingsView, AMissingKeyOrAnUnconvertibleValueFails) {
  Json file = AudioSettings{}.to_json();
  file.erase("RETRY_INTERVAL");
  EXPECT_THROW(AudioSettingsSerializer::view(file), std::runtime_error);
  file = AudioSettings{}.to_json();
  file["CHANNELS"] = "two";
  EXPECT_THROW(AudioSettingsSerializer::view(file), std::runtime_error);
  file["CHANNELS"] = Json::array();
  EXPECT_THROW(AudioSettingsSerializer::view(file), std::runtime_error);
}

TEST(AudioSettingsView, TheShippedTemplateHoldsTheDefaults) {
  Json tmpl = Json::parse(read_file(testing::resource_dir() / "media" / "audio_settings.json"));
  EXPECT_EQ(tmpl, AudioSettings{}.to_json());
  EXPECT_EQ(AudioSettingsSerializer::view(tmpl), AudioSettings{}.to_json());
}

}  // namespace
}  // namespace vk::activities
