#include "system/uploaded_database.h"

#include <sqlite3.h>

#include <utility>

#include "activities/modules/upload_store.h"
#include "rest/errors.h"

namespace vk::system {
namespace fs = std::filesystem;

namespace {

constexpr const char* kNotAnUploadedFile =
    "file "
    "には、アップロードしたファイル(メディアフォルダにある既存のファイル)"
    "のパスを指定してください。";

// "file:" URI of `path`: everything but unreserved characters and "/" is
// percent-encoded, so "?" and "#" in a name stay part of the path.
std::string file_uri(const fs::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path.string()) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '-' || c == '_' || c == '.' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 0x0F]);
    }
  }
  return uri + "?mode=ro&immutable=1";
}

[[noreturn]] void fail(sqlite3* db) {
  throw db::SqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

// A finalising holder for one prepared statement.
struct Query {
  sqlite3_stmt* stmt = nullptr;
  Query(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) fail(db);
  }
  ~Query() { sqlite3_finalize(stmt); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
};

db::Value column_value(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(st, i);
    case SQLITE_TEXT:
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                         static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB: {
      auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
      return db::Blob(p, p + sqlite3_column_bytes(st, i));
    }
    default:
      return nullptr;
  }
}

}  // namespace

// When the running query must stop: armed before each query and again after
// each row it produces.
struct UploadedDatabase::Deadline {
  std::chrono::milliseconds budget;
  std::chrono::steady_clock::time_point at;
  void arm() { at = std::chrono::steady_clock::now() + budget; }
  static int passed(void* self) {
    return std::chrono::steady_clock::now() > static_cast<Deadline*>(self)->at ? 1 : 0;
  }
};

fs::path uploaded_file(const AppPaths& paths, const std::string& file) {
  auto real = activities::media_file(paths.media_dir(), file);
  if (!real) throw rest::HttpError(400, rest::detail(kNotAnUploadedFile), "Bad Request");
  return *real;
}

UploadedDatabase::UploadedDatabase(sqlite3* db, fs::path path, std::unique_ptr<Deadline> deadline,
                                   std::optional<db::SqliteError> unreadable)
    : db_(db),
      path_(std::move(path)),
      deadline_(std::move(deadline)),
      unreadable_(std::move(unreadable)) {}

UploadedDatabase UploadedDatabase::open(const fs::path& path, ReadBounds bounds) {
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(file_uri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw db::SqliteError(rc, msg + ": " + path.string());
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, bounds.max_value_bytes);
  auto deadline = std::make_unique<Deadline>(Deadline{bounds.row_budget, {}});
  deadline->arm();
  // Checked every thousand virtual-machine steps: often enough to stop within
  // milliseconds, rarely enough to cost nothing.
  sqlite3_progress_handler(db, 1000, &Deadline::passed, deadline.get());
  // SQLite reads the schema again for each statement until it reads once, so
  // a schema that fails is read here, once.
  std::optional<db::SqliteError> unreadable;
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    unreadable.emplace(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  }
  return UploadedDatabase(db, path, std::move(deadline), std::move(unreadable));
}

UploadedDatabase::UploadedDatabase(UploadedDatabase&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)),
      path_(std::move(o.path_)),
      deadline_(std::move(o.deadline_)),
      unreadable_(std::move(o.unreadable_)) {}

UploadedDatabase& UploadedDatabase::operator=(UploadedDatabase&& o) noexcept {
  if (this != &o) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(o.db_, nullptr);
    path_ = std::move(o.path_);
    deadline_ = std::move(o.deadline_);
    unreadable_ = std::move(o.unreadable_);
  }
  return *this;
}

UploadedDatabase::~UploadedDatabase() { sqlite3_close_v2(db_); }

void UploadedDatabase::require_plain_table(std::string_view table) {
  if (unreadable_) throw *unreadable_;
  deadline_->arm();
  bool plain = false;
  {
    // "table" only: not a view, a virtual table or a virtual table's shadow.
    Query q(db_,
            "SELECT 1 FROM pragma_table_list WHERE schema = 'main' AND type = 'table' AND "
            "name = ?");
    sqlite3_bind_text(q.stmt, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(q.stmt);
    if (rc == SQLITE_ROW) {
      plain = true;
    } else if (rc != SQLITE_DONE) {
      fail(db_);
    }
  }
  if (plain) {
    // Hidden 2 and 3: generated columns, computed as they are read.
    Query q(db_, "SELECT count(*) FROM pragma_table_xinfo(?) WHERE hidden IN (2, 3)");
    sqlite3_bind_text(q.stmt, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q.stmt) != SQLITE_ROW) fail(db_);
    plain = sqlite3_column_int64(q.stmt, 0) == 0;
  }
  if (!plain) {
    throw db::SqliteError(SQLITE_ERROR, "no such plain table: " + std::string(table));
  }
}

std::int64_t UploadedDatabase::count_rows(std::string_view table) {
  require_plain_table(table);
  deadline_->arm();
  Query q(db_, "SELECT count(*) FROM " + db::quote_ident(table));
  int rc = sqlite3_step(q.stmt);
  if (rc != SQLITE_ROW) fail(db_);
  return sqlite3_column_int64(q.stmt, 0);
}

void UploadedDatabase::read_rows(std::string_view table,
                                 const std::function<bool(const std::vector<db::Value>&)>& row) {
  require_plain_table(table);
  deadline_->arm();
  Query q(db_, "SELECT * FROM " + db::quote_ident(table));
  const int n = sqlite3_column_count(q.stmt);
  std::vector<db::Value> values(static_cast<std::size_t>(n));
  for (;;) {
    int rc = sqlite3_step(q.stmt);
    if (rc == SQLITE_DONE) return;
    if (rc != SQLITE_ROW) fail(db_);
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = column_value(q.stmt, i);
    if (!row(values)) return;
    deadline_->arm();
  }
}

}  // namespace vk::system
