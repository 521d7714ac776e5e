// A thin RAII layer over the SQLite C API.
//
// Errors of SQLite become SqliteError at this layer. Values are always bound as
// parameters; identifiers that must appear in SQL text go through quote_ident.
// A Connection and its Statements belong to one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vk::db {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message);
  int code() const { return code_; }  // the extended result code
  bool is_constraint() const;

 private:
  int code_;
};

// One SQL value. Blobs are carried as std::vector<unsigned char>.
using Blob = std::vector<unsigned char>;
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

// Wraps `name` in double quotes, doubling any quote inside: "index", "using".
std::string quote_ident(std::string_view name);

class Statement {
 public:
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1.
  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, std::int64_t v);
  Statement& bind(int index, int v) { return bind(index, static_cast<std::int64_t>(v)); }
  Statement& bind(int index, double v);
  Statement& bind(int index, std::string_view v);
  Statement& bind(int index, const char* v) { return bind(index, std::string_view(v)); }
  Statement& bind(int index, const std::string& v) { return bind(index, std::string_view(v)); }
  Statement& bind(int index, const Value& v);
  template <typename T>
  Statement& bind(int index, const std::optional<T>& v) {
    return v ? bind(index, *v) : bind(index, nullptr);
  }
  // Binds each argument in turn from parameter 1.
  template <typename... Args>
  Statement& bind_all(const Args&... args) {
    int i = 0;
    (bind(++i, args), ...);
    return *this;
  }

  // Advances to the next row; false when the statement has finished.
  bool step();
  // Runs a statement that answers no rows.
  void run();
  void reset();

  int column_count() const;
  std::string column_name(int i) const;
  bool is_null(int i) const;
  std::int64_t get_int(int i) const;
  double get_double(int i) const;
  std::string get_text(int i) const;
  std::string_view get_text_view(int i) const;  // valid until the next step
  std::optional<std::string> get_optional_text(int i) const;
  std::optional<std::int64_t> get_optional_int(int i) const;
  Value get_value(int i) const;

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

struct OpenOptions {
  bool read_only = false;
  bool create = false;        // create the file when missing (ignored when read_only)
  bool foreign_keys = false;  // switch on foreign-key enforcement
  // Leave a write-ahead log in place when this connection closes, instead of
  // folding it into the file (a checkpoint and two file removals). For a
  // database that is opened and closed once per request: the log is folded
  // in as it grows, by the writes themselves.
  bool keep_log_on_close = false;
};

class Connection {
 public:
  static Connection open(const std::filesystem::path& path, OpenOptions options = {});
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  Statement prepare(std::string_view sql);
  // Runs one or more statements without parameters.
  void exec(std::string_view sql);
  std::int64_t last_insert_rowid() const;
  int changes() const;
  bool table_exists(std::string_view table);
  // The declared columns of `table` in their physical order.
  std::vector<std::string> columns(std::string_view table);

  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// Opens a transaction; rolls it back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& c, bool immediate = true);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& c_;
  bool open_ = true;
};

}  // namespace vk::db
