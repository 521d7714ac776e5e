#include "system/full_export.h"

#include <sqlite3.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "activities/storage/tables.h"
#include "common/csv.h"
#include "common/datetime.h"
#include "common/files.h"
#include "common/logging.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace vk::system {
namespace fs = std::filesystem;

namespace {

long process_id() {
#ifdef _WIN32
  return 0;
#else
  return static_cast<long>(::getpid());
#endif
}

bool process_alive(long pid) {
#ifdef _WIN32
  return true;
#else
  return pid == process_id() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

// Scratch folders are named "<pid>-<n>": those of a process that no longer
// runs were left by a crash during an export.
void remove_stale_folders(const fs::path& root) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    long pid = 0;
    auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (err != std::errc() || end == name.data() + name.size() || *end != '-') continue;
    if (process_alive(pid)) continue;
    fs::remove_all(entry.path(), ec);
  }
}

std::string number_text(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// A stored date-time in the watchers' sending form, which the import reads;
// a text that is not a stored date-time is written as it stands.
std::string sending_time(const std::string& stored) {
  auto t = parse_stored(stored);
  return t ? format_sending(*t, display_zone()) : stored;
}

class CsvFile {
 public:
  explicit CsvFile(const fs::path& path) : path_(path), out_(path, std::ios::binary) {
    if (!out_) throw FileError("cannot write " + path.string());
  }
  void row(const std::vector<std::string>& fields) {
    buffer_ += csv_row(fields);
    if (buffer_.size() >= (1 << 16)) flush();
  }
  void close() {
    flush();
    out_.close();
    if (!out_) throw FileError("cannot write " + path_.string());
  }

 private:
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }
  fs::path path_;
  std::ofstream out_;
  std::string buffer_;
};

void write_activities(db::Connection& db, const fs::path& file) {
  CsvFile csv(file);
  auto st = db.prepare(std::string("SELECT start_time, duration, distance_x, distance_y, strokes, "
                                   "scrolls, app, title FROM ") +
                       activities::kActivityTable + " ORDER BY start_time");
  while (st.step()) {
    csv.row({sending_time(st.get_text(0)), std::to_string(st.get_int(1)),
             number_text(st.get_double(2)), number_text(st.get_double(3)),
             std::to_string(st.get_int(4)), std::to_string(st.get_int(5)), st.get_text(6),
             st.get_text(7)});
  }
  csv.close();
}

void write_audio(db::Connection& db, const fs::path& file) {
  CsvFile csv(file);
  auto st = db.prepare(
      std::string("SELECT start_time, end_time, duration, start_app, start_title FROM ") +
      activities::kAudioActivityTable + " ORDER BY start_time");
  while (st.step()) {
    csv.row({sending_time(st.get_text(0)), sending_time(st.get_text(1)),
             std::to_string(st.get_int(2)), st.get_text(3), st.get_text(4)});
  }
  csv.close();
}

nlohmann::ordered_json table_rows(db::Connection& db, const char* table) {
  auto rows = nlohmann::ordered_json::array();
  auto st = db.prepare(std::string("SELECT * FROM ") + db::quote_ident(table) + " ORDER BY id");
  while (st.step()) {
    nlohmann::ordered_json row;
    for (int i = 0; i < st.column_count(); ++i) {
      const auto v = st.get_value(i);
      const std::string name = st.column_name(i);
      if (std::holds_alternative<std::int64_t>(v)) {
        row[name] = std::get<std::int64_t>(v);
      } else if (std::holds_alternative<double>(v)) {
        row[name] = std::get<double>(v);
      } else if (std::holds_alternative<std::string>(v)) {
        row[name] = std::get<std::string>(v);
      } else {
        row[name] = nullptr;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void write_definitions(db::Connection& db, const fs::path& file) {
  nlohmann::ordered_json j;
  j["perspectives"] = table_rows(db, activities::kPerspectiveTable);
  j["categories"] = table_rows(db, activities::kCategoryTable);
  j["categorized_activities"] = table_rows(db, activities::kCategorizedActivityTable);
  j["categorized_keywords"] = table_rows(db, activities::kCategorizedKeyWordTable);
  std::ofstream out(file, std::ios::binary);
  out << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  if (!out) throw FileError("cannot write " + file.string());
}

// A page-by-page copy of the connection's main database, seen in the read
// transaction the connection is in.
void copy_database(db::Connection& db, const fs::path& file) {
  sqlite3* target = nullptr;
  int rc = sqlite3_open_v2(file.string().c_str(), &target,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = target ? sqlite3_errmsg(target) : "out of memory";
    sqlite3_close(target);
    throw db::SqliteError(rc, "cannot create the copy: " + message);
  }
  sqlite3_backup* backup = sqlite3_backup_init(target, "main", db.handle(), "main");
  if (!backup) {
    std::string message = sqlite3_errmsg(target);
    sqlite3_close(target);
    throw db::SqliteError(SQLITE_ERROR, "cannot copy the database: " + message);
  }
  do {
    rc = sqlite3_backup_step(backup, 256);
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE) {
    // A copy that no program runs on: one file, without a write-ahead log.
    char* err = nullptr;
    rc = sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc == SQLITE_OK) rc = SQLITE_DONE;
  }
  const std::string message = sqlite3_errmsg(target);
  sqlite3_close(target);
  if (rc != SQLITE_DONE) throw db::SqliteError(rc, "cannot copy the database: " + message);
}

const char* const kReadme =
    "Ve-Karo の書き出し\r\n"
    "\r\n"
    "activities.csv        ウィンドウの記録（空白の時間を含む）。設定ページの「CSV の取り込み」で"
    "「ウィンドウの記録」として読み込めます。\r\n"
    "audio_activities.csv  音声の記録。「CSV の取り込み」で「音声の記録」として読み込めます"
    "（開始時のウィンドウのみ）。\r\n"
    "definitions.json      観点・カテゴリ・登録ペア・キーワードの定義（各表の列そのまま）。\r\n"
    "db.sqlite3            データベース全体の写し。設定ページの「データベースのアップロード」から"
    "表ごとにコピーできます（観点、カテゴリ、ペアとキーワードの順）。\r\n"
    "\r\n"
    "日時は CSV では Asia/Tokyo の時刻と時差、db.sqlite3 では UTC です。\r\n";

void add_file(zip_t* za, const fs::path& file, const char* name) {
  zip_source_t* source = zip_source_file(za, file.string().c_str(), 0, -1);
  if (!source) throw std::runtime_error(std::string("zip: ") + zip_strerror(za));
  const zip_int64_t index = zip_file_add(za, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    throw std::runtime_error(std::string("zip: ") + zip_strerror(za));
  }
  zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
}

void write_zip(const fs::path& zip_file, const fs::path& folder) {
  int error = 0;
  zip_t* za = zip_open(zip_file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    std::string message = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    throw std::runtime_error("zip: " + message);
  }
  try {
    for (const char* name :
         {kExportReadme, kExportActivities, kExportAudio, kExportDefinitions, kExportDatabase}) {
      add_file(za, folder / name, name);
    }
  } catch (...) {
    zip_discard(za);
    throw;
  }
  // The files are read and compressed here, one after another.
  if (zip_close(za) != 0) {
    std::string message = zip_strerror(za);
    zip_discard(za);
    throw std::runtime_error("zip: " + message);
  }
}

std::atomic<int> export_counter{0};

}  // namespace

ExportArchive::ExportArchive(fs::path folder) : folder_(std::move(folder)) {}

ExportArchive::~ExportArchive() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
  if (ec) log::get_logger("server")->warn("cannot remove {}: {}", folder_.string(), ec.message());
}

std::unique_ptr<ExportArchive> build_export(db::Connection& db, const fs::path& scratch_root) {
  std::error_code ec;
  fs::create_directories(scratch_root, ec);
  remove_stale_folders(scratch_root);
  const fs::path folder =
      scratch_root / (std::to_string(process_id()) + "-" + std::to_string(++export_counter));
  fs::remove_all(folder, ec);
  if (!fs::create_directories(folder, ec) || ec) {
    throw FileError("cannot create " + folder.string() + ": " + ec.message());
  }
  auto archive = std::make_unique<ExportArchive>(folder);
  write_file_atomic(folder / kExportReadme, kReadme);
  write_activities(db, folder / kExportActivities);
  write_audio(db, folder / kExportAudio);
  write_definitions(db, folder / kExportDefinitions);
  copy_database(db, folder / kExportDatabase);
  write_zip(archive->zip(), folder);
  // Only the zip is sent; the parts go now rather than after the download.
  for (const char* name :
       {kExportReadme, kExportActivities, kExportAudio, kExportDefinitions, kExportDatabase}) {
    fs::remove(folder / name, ec);
  }
  return archive;
}

}  // namespace vk::system
