#include "fuzz/entry_points.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "activities/modules/activity_file_import.h"
#include "activities/serializers/audio_settings_serializer.h"
#include "activities/storage/sqlite_activity_writer.h"
#include "common/datetime.h"
#include "common/ini.h"
#include "common/sqlite.h"
#include "common/text.h"
#include "http/request_reader.h"
#include "privacy/rule_set.h"
#include "probes/compound_text.h"
#include "rest/errors.h"
#include "rest/json_body.h"
#include "rest/query_params.h"
#include "rest/url.h"
#include "system/table_list.h"
#include "system/uploaded_database.h"

namespace vk::fuzz {
namespace {

constexpr int kRead = 200;
constexpr int kRefused = 400;

constexpr int kWrong = 500;

// What an endpoint does with a body: copies it, writes it out. What is
// written must read back as the same value.
bool survives_round_trip(const Json& value) {
  Json copy = value;
  return rest::parse_json_body(copy.dump()) == value;
}

// A time read from a query must be one the store can keep and read back.
bool stores_and_reads_back(Instant t) {
  auto back = parse_stored(format_stored(t));
  return back && *back == t;
}

// The schema of a fresh installation, read once.
const std::string& schema() {
  static const std::string text = [] {
    std::ifstream in(VK_FUZZ_SCHEMA_SQL, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

}  // namespace

int feed_json_body(std::string_view bytes) {
  try {
    return survives_round_trip(rest::parse_json_body(bytes)) ? kRead : kWrong;
  } catch (const rest::ParseError&) {
    return kRefused;
  }
}

int feed_query(std::string_view bytes) {
  (void)rest::percent_decode(bytes, true);
  for (const auto& [name, value] : rest::parse_query(bytes)) {
    (void)parse_query_datetime(value);
    (void)parse_iso_input(value);
    (void)parse_stored(value);
    (void)parse_sending(value);
    for (std::string_view offset : {"", "+09:00", "-14:00"}) {
      try {
        Instant t = rest::parse_datetime_param(name, value, offset);
        (void)format_iso(t);
        if (!stores_and_reads_back(t)) return kWrong;
      } catch (const std::runtime_error&) {
        // refused with a message naming the parameter: a 400
      }
    }
    if (auto t = parse_iso_input(value)) {
      (void)format_iso(*t);
      (void)format_display(*t);
      if (!stores_and_reads_back(*t)) return kWrong;
    }
  }
  return kRead;
}

int feed_csv_import(std::string_view bytes) {
  if (bytes.empty()) return kRefused;
  const auto kind = (static_cast<unsigned char>(bytes[0]) & 1)
                        ? activities::ImportKind::kAudioActivity
                        : activities::ImportKind::kActivity;
  auto db = db::Connection::open(":memory:");
  db.exec(schema());
  try {
    activities::SqliteActivityWriter writer(db, std::make_shared<const privacy::RuleSet>());
    activities::import_activity_file(db, writer, bytes.substr(1), kind);
    return kRead;
  } catch (const activities::UnreadableRow&) {
    return kRefused;
  }
}

int feed_http_request(std::string_view bytes) {
  // As the server's loop reads a connection: the head, then the body under
  // a plan with small limits, in the pieces a slow client might send.
  http::RequestReader reader(8 * 1024);
  http::BodyPlan plan;
  plan.limit = 1024 * 1024;
  plan.memory_limit = 1024 * 1024;
  std::size_t at = 0;
  std::size_t piece = 1;
  while (at < bytes.size()) {
    reader.feed(bytes.substr(at, piece));
    at += piece;
    piece = piece * 3 + 1;
    if (reader.stage() == http::RequestReader::Stage::kAdmit) reader.admit(plan);
  }
  reader.end_of_input();
  if (reader.stage() != http::RequestReader::Stage::kDone) return kRefused;
  rest::Request r = reader.take_request();
  size_t size = r.body.size();
  for (const auto& f : r.files) size += f.filename.size() + f.content.size();
  for (const auto& [k, v] : r.form_fields) size += k.size() + v.size();
  return size <= plan.limit ? kRead : kWrong;
}

int feed_settings(std::string_view bytes) {
  int status = kRefused;
  try {
    IniFile ini = IniFile::parse(bytes);
    (void)ini.get("DEFAULT", "Ev_producer_class");
    (void)ini.has_section("Server");
    status = kRead;
  } catch (const IniError&) {
  }
  try {
    activities::AudioSettingsSerializer::check_change(rest::parse_json_body(bytes));
    status = kRead;
  } catch (const rest::HttpError&) {
  }
  return status;
}

int feed_uploaded_database(std::string_view bytes) {
  // One scratch file per process, written again for each input.
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("vk-fuzz-upload-" + std::to_string(::getpid()) + ".sqlite3");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A shorter budget than the server's, so that a slow input ends well
  // within the fuzzer's time-out: the bound is the same code.
  const system::ReadBounds bounds{.row_budget = std::chrono::milliseconds(500)};
  int status = kRead;
  try {
    auto uploaded = system::UploadedDatabase::open(file, bounds);
    for (const auto& table : system::admin_tables()) {
      try {
        (void)uploaded.count_rows(table.table);
        uploaded.read_rows(table.table, [](const std::vector<db::Value>&) { return true; });
      } catch (const db::SqliteError&) {
        status = kRefused;
      }
    }
  } catch (const db::SqliteError&) {
    status = kRefused;
  }
  return status;
}

int feed_compound_text(std::string_view bytes) {
  const probes::DecodedText text = probes::compound_text_to_utf8(bytes);
  if (!text::is_valid_utf8(text.utf8)) return kWrong;
  for (unsigned char c : text.utf8) {
    if (c < 0x20 && c != '\t' && c != '\n') return kWrong;
  }
  return text.clean ? kRead : kRefused;
}

}  // namespace vk::fuzz
