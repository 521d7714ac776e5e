// Read-only access to a database file named by a request: an uploaded file in
// the media folder, or the live database.
//
// The file is opened read-only and immutable, so SQLite creates nothing beside
// it (no journal, no -wal or -shm files, not even for a file in WAL mode) and
// never writes to it. Belongs to one thread.
//
// An uploaded file is outside input: reading it is bounded. Only plain tables
// are read (a view, a virtual table or a table with generated columns could
// compute without end or build huge values), every value is limited in size,
// and a query that goes a time budget without producing its next row is
// interrupted. Each refusal is a db::SqliteError like any failed query.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"
#include "common/sqlite.h"

struct sqlite3;

namespace vk::system {

// The real path of the file that the request parameter `file` names, when it
// is an existing file inside the media folder (links and ".." resolved).
// Anything else raises a 400 rest::HttpError with a `detail` member.
std::filesystem::path uploaded_file(const AppPaths& paths, const std::string& file);

// The bounds of reading an uploaded file.
struct ReadBounds {
  // The longest text or blob of one value (a stored title is at most 256
  // characters; a predictor's score text a few KiB).
  int max_value_bytes = 1 << 20;
  // The longest a query may run without producing a row.
  std::chrono::milliseconds row_budget{10000};
};

class UploadedDatabase {
 public:
  // Throws db::SqliteError when the file cannot be opened. A file of another
  // kind, or whose schema cannot be read, opens; its first query fails, and
  // so does every later one, with the same error and without reading the
  // file again (a damaged schema can take SQLite a long time to read).
  static UploadedDatabase open(const std::filesystem::path& path, ReadBounds bounds = {});
  UploadedDatabase(UploadedDatabase&&) noexcept;
  UploadedDatabase& operator=(UploadedDatabase&&) noexcept;
  UploadedDatabase(const UploadedDatabase&) = delete;
  UploadedDatabase& operator=(const UploadedDatabase&) = delete;
  ~UploadedDatabase();

  // Both read only a plain table: anything else named `table` (or nothing)
  // throws db::SqliteError.
  std::int64_t count_rows(std::string_view table);
  // Calls `row` with the values of every row of `table`, all columns in
  // their stored order, in the order the table keeps them; `row` answering
  // false stops the read.
  // Throws db::SqliteError (for instance for a missing table).
  void read_rows(std::string_view table,
                 const std::function<bool(const std::vector<db::Value>&)>& row);
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Deadline;
  UploadedDatabase(sqlite3* db, std::filesystem::path path, std::unique_ptr<Deadline> deadline,
                   std::optional<db::SqliteError> unreadable);
  // Throws unless `table` is a plain table of the file.
  void require_plain_table(std::string_view table);
  sqlite3* db_;
  std::filesystem::path path_;
  // Read by SQLite's progress handler; its address stays fixed across moves.
  std::unique_ptr<Deadline> deadline_;
  // Why the schema could not be read, when it could not.
  std::optional<db::SqliteError> unreadable_;
};

}  // namespace vk::system
