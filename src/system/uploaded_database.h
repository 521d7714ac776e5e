// Read-only access to a database file named by a request: an uploaded file in
// the media folder, or the live database.
//
// The file is opened read-only and immutable, so SQLite creates nothing beside
// it (no journal, no -wal or -shm files, not even for a file in WAL mode) and
// never writes to it. Belongs to one thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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

class UploadedDatabase {
 public:
  // Throws db::SqliteError when the file cannot be opened. A file of another
  // kind opens; its first query fails.
  static UploadedDatabase open(const std::filesystem::path& path);
  UploadedDatabase(UploadedDatabase&&) noexcept;
  UploadedDatabase& operator=(UploadedDatabase&&) noexcept;
  UploadedDatabase(const UploadedDatabase&) = delete;
  UploadedDatabase& operator=(const UploadedDatabase&) = delete;
  ~UploadedDatabase();

  std::int64_t count_rows(std::string_view table);
  // Calls `row` with the values of every row of `table`, all columns in
  // their stored order, in the order the table keeps them; `row` answering
  // false stops the read.
  // Throws db::SqliteError (for instance for a missing table).
  void read_rows(std::string_view table,
                 const std::function<bool(const std::vector<db::Value>&)>& row);
  const std::filesystem::path& path() const { return path_; }

 private:
  UploadedDatabase(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
  sqlite3* db_;
  std::filesystem::path path_;
};

}  // namespace vk::system
