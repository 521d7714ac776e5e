// A thin layer over libpq: connections, parameterised statements and their
// results, transactions, and a pool of connections for a server's threads.
//
// Every value travels as text in both directions, and every statement takes
// its values as parameters ($1, $2, ...): no value is ever written into SQL.
// libpq's failures are turned into PgError here, with the server's SQLSTATE.
//
// Thread rule: a Connection is used by one thread at a time; the Pool is safe
// to share.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace vk::pg {

class PgError : public std::runtime_error {
 public:
  PgError(const std::string& message, std::string sqlstate = "");
  // The five-character SQLSTATE, "" when the failure came from no statement.
  const std::string& sqlstate() const { return sqlstate_; }
  bool unique_violation() const { return sqlstate_ == "23505"; }

 private:
  std::string sqlstate_;
};

// A parameter: its text, or SQL NULL.
using Param = std::optional<std::string>;

class Result {
 public:
  explicit Result(pg_result* r) : r_(r) {}
  ~Result();
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result& operator=(Result&&) = delete;
  Result(const Result&) = delete;

  int rows() const;
  bool is_null(int row, int col) const;
  std::string_view text(int row, int col) const;
  // The column read as a whole number; throws PgError when it is not one.
  std::int64_t int64(int row, int col) const;
  double real(int row, int col) const;
  std::optional<std::string> opt_text(int row, int col) const;
  // The number of rows a command changed (UPDATE, DELETE, INSERT).
  std::int64_t affected() const;
  pg_result* raw() const { return r_; }

 private:
  pg_result* r_;
};

class Connection {
 public:
  // Connects with a libpq connection string; throws PgError with libpq's
  // message (never the password) when the server cannot be reached.
  static Connection open(const std::string& conninfo);
  ~Connection();
  Connection(Connection&& o) noexcept : c_(o.c_) { o.c_ = nullptr; }
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;

  // Runs one statement with its parameters; throws PgError on failure.
  Result exec(const std::string& sql, const std::vector<Param>& params = {});
  // Runs several statements without parameters (schema scripts).
  void exec_script(const std::string& sql);
  // Whether the link to the server still stands.
  bool ok() const;

 private:
  explicit Connection(pg_conn* c) : c_(c) {}
  pg_conn* c_;
};

// BEGIN at construction; ROLLBACK at destruction unless commit() was called.
class Transaction {
 public:
  explicit Transaction(Connection& c);
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Connection& c_;
  bool done_ = false;
};

// Up to `size` connections, opened when first needed and reused; a connection
// whose link broke is replaced on its next lease.
class Pool {
 public:
  Pool(std::string conninfo, int size);
  ~Pool();

  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(&pool), c_(std::move(c)) {}
    Lease(Lease&& o) noexcept = default;
    ~Lease();
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }

   private:
    Pool* pool_;
    std::unique_ptr<Connection> c_;
  };

  // Waits for a free connection; throws PgError when a new one cannot be opened.
  Lease lease();

 private:
  void give_back(std::unique_ptr<Connection> c);

  const std::string conninfo_;
  const int size_;
  std::mutex mu_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;  // guarded by mu_
  int out_ = 0;                                    // leased; guarded by mu_
};

// SQL that turns the parameter $n, a stored-form UTC text, into a timestamptz,
// and a timestamptz column back into the stored form.
std::string ts_param(int n);
std::string ts_column(std::string_view column);

}  // namespace vk::pg
