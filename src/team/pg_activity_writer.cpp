#include "team/pg_activity_writer.h"

#include "activities/records.h"
#include "privacy/rule_book.h"
#include "privacy/rule_set.h"
#include "team/user_rows.h"

namespace vk::team {
namespace {

std::string quote(const std::string& ident) { return "\"" + ident + "\""; }

// The SQL that takes parameter $n into `column` (date-times from their
// stored form).
std::string param_sql(activities::RecordTable table, const std::string& column, int n) {
  const rest::RecordKind& kind = table == activities::RecordTable::kActivity
                                     ? activities::activity_kind()
                                     : activities::audio_activity_kind();
  for (const auto& f : kind.fields) {
    if (f.column == column && f.type == rest::FieldType::kDateTime) return pg::ts_param(n);
  }
  return "$" + std::to_string(n);
}

}  // namespace

PgActivityWriter::PgActivityWriter(pg::Connection& c, std::int64_t user_id,
                                   std::shared_ptr<const privacy::RuleSet> rules)
    : ActivityWriter(std::move(rules)), c_(c), user_(std::to_string(user_id)) {}

std::vector<std::int64_t> PgActivityWriter::store_new(
    activities::RecordTable table, const std::vector<activities::RowValues>& rows) {
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const auto& row : rows) {
    std::string columns = "user_id", values = "$1";
    std::vector<pg::Param> params{user_};
    for (const auto& [column, value] : row.columns) {
      params.push_back(stored_param(value));
      columns += ", " + quote(column);
      values += ", " + param_sql(table, column, static_cast<int>(params.size()));
    }
    auto r = c_.exec("INSERT INTO " + quote(activities::table_name(table)) + " (" + columns +
                         ") VALUES (" + values + ") RETURNING id",
                     params);
    ids.push_back(r.int64(0, 0));
  }
  return ids;
}

bool PgActivityWriter::store_changes(activities::RecordTable table, std::int64_t id,
                                     const activities::RowValues& changes) {
  std::vector<pg::Param> params{user_, std::to_string(id)};
  std::string sets;
  for (const auto& [column, value] : changes.columns) {
    params.push_back(stored_param(value));
    sets += (sets.empty() ? "" : ", ") + quote(column) + " = " +
            param_sql(table, column, static_cast<int>(params.size()));
  }
  return c_.exec("UPDATE " + quote(activities::table_name(table)) + " SET " + sets +
                     " WHERE user_id = $1 AND id = $2",
                 params)
             .affected() > 0;
}

std::optional<std::string> PgActivityWriter::stored_text(activities::RecordTable table,
                                                         std::int64_t id,
                                                         const std::string& column) {
  auto r = c_.exec("SELECT " + quote(column) + " FROM " + quote(activities::table_name(table)) +
                       " WHERE user_id = $1 AND id = $2",
                   {user_, std::to_string(id)});
  if (r.rows() == 0 || r.is_null(0, 0)) return std::nullopt;
  return std::string(r.text(0, 0));
}

std::shared_ptr<const privacy::RuleSet> team_privacy_rules(const std::filesystem::path& path) {
  static const auto none = std::make_shared<const privacy::RuleSet>();
  if (path.empty()) return none;
  return privacy::rule_source(path).rules();
}

}  // namespace vk::team
