// The activity writer (activities/storage/activity_writer.h) of one user's
// rows on the shared database: every row it stores carries the user's id, and
// a change or a read reaches only the user's own records, as in UserRows.
//
// Thread rule: used by one thread at a time, with its connection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "activities/storage/activity_writer.h"
#include "team/pg/pg.h"

namespace vk::team {

class PgActivityWriter final : public activities::ActivityWriter {
 public:
  // `c` must outlive the writer.
  PgActivityWriter(pg::Connection& c, std::int64_t user_id,
                   std::shared_ptr<const privacy::RuleSet> rules);

 private:
  std::vector<std::int64_t> store_new(activities::RecordTable table,
                                      const std::vector<activities::RowValues>& rows) override;
  bool store_changes(activities::RecordTable table, std::int64_t id,
                     const activities::RowValues& changes) override;
  std::optional<std::string> stored_text(activities::RecordTable table, std::int64_t id,
                                         const std::string& column) override;

  pg::Connection& c_;
  const std::string user_;
};

// The rules of the file `path` (the configuration's privacy_rules), as they
// stand; none when `path` is empty.
std::shared_ptr<const privacy::RuleSet> team_privacy_rules(const std::filesystem::path& path);

}  // namespace vk::team
