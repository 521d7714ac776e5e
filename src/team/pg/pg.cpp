#include "team/pg/pg.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>

namespace vk::pg {
namespace {

std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

PgError::PgError(const std::string& message, std::string sqlstate)
    : std::runtime_error(message), sqlstate_(std::move(sqlstate)) {}

Result::~Result() {
  if (r_) PQclear(r_);
}

int Result::rows() const { return PQntuples(r_); }

bool Result::is_null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }

std::string_view Result::text(int row, int col) const {
  return {PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col))};
}

std::int64_t Result::int64(int row, int col) const {
  auto t = text(row, col);
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) {
    throw PgError("not a whole number: '" + std::string(t) + "'");
  }
  return v;
}

double Result::real(int row, int col) const {
  return std::strtod(PQgetvalue(r_, row, col), nullptr);
}

std::optional<std::string> Result::opt_text(int row, int col) const {
  if (is_null(row, col)) return std::nullopt;
  return std::string(text(row, col));
}

std::int64_t Result::affected() const {
  const char* n = PQcmdTuples(r_);
  return (n && *n) ? std::strtoll(n, nullptr, 10) : 0;
}

Connection Connection::open(const std::string& conninfo) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (!c) throw PgError("out of memory while connecting to PostgreSQL");
  if (PQstatus(c) != CONNECTION_OK) {
    std::string message = trimmed(PQerrorMessage(c));
    PQfinish(c);
    throw PgError(message);
  }
  // Messages of notices (CREATE ... IF NOT EXISTS) are of no use to the server's users.
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  return Connection(c);
}

Connection::~Connection() {
  if (c_) PQfinish(c_);
}

Result Connection::exec(const std::string& sql, const std::vector<Param>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  PGresult* r = PQexecParams(c_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0);
  Result result(r);
  auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    throw PgError(trimmed(PQerrorMessage(c_)), state ? state : "");
  }
  return result;
}

void Connection::exec_script(const std::string& sql) {
  // PQexec stops at the first failing statement and answers its result.
  Result result(PQexec(c_, sql.c_str()));
  auto status = PQresultStatus(result.raw());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
    const char* state = PQresultErrorField(result.raw(), PG_DIAG_SQLSTATE);
    throw PgError(trimmed(PQerrorMessage(c_)), state ? state : "");
  }
}

bool Connection::ok() const { return PQstatus(c_) == CONNECTION_OK; }

Transaction::Transaction(Connection& c) : c_(c) { c_.exec("BEGIN"); }

Transaction::~Transaction() {
  if (done_) return;
  try {
    c_.exec("ROLLBACK");
  } catch (...) {
    // The link is gone: the server has rolled back on its own.
  }
}

void Transaction::commit() {
  c_.exec("COMMIT");
  done_ = true;
}

Pool::Pool(std::string conninfo, int size) : conninfo_(std::move(conninfo)), size_(size) {}

Pool::~Pool() = default;

Pool::Lease::~Lease() {
  if (pool_ && c_) pool_->give_back(std::move(c_));
}

Pool::Lease Pool::lease() {
  std::unique_lock lock(mu_);
  freed_.wait(lock, [&] { return !idle_.empty() || out_ < size_; });
  ++out_;
  std::unique_ptr<Connection> c;
  if (!idle_.empty()) {
    c = std::move(idle_.back());
    idle_.pop_back();
  }
  lock.unlock();
  try {
    if (!c || !c->ok()) c = std::make_unique<Connection>(Connection::open(conninfo_));
  } catch (...) {
    std::lock_guard again(mu_);
    --out_;
    freed_.notify_one();
    throw;
  }
  return Lease(*this, std::move(c));
}

void Pool::give_back(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mu_);
  --out_;
  if (c->ok()) idle_.push_back(std::move(c));
  freed_.notify_one();
}

std::string ts_param(int n) { return "($" + std::to_string(n) + "::timestamp AT TIME ZONE 'UTC')"; }

std::string ts_column(std::string_view column) {
  return "to_char(" + std::string(column) + " AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.US')";
}

}  // namespace vk::pg
