// The activity writer of the program's own database (activity_writer.h).
//
// Thread rule: one thread at a time, with its connection; `db` must outlive
// the writer.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "activities/storage/activity_writer.h"
#include "common/paths.h"

namespace vk::activities {

class SqliteActivityWriter final : public ActivityWriter {
 public:
  // Rows pass the privacy rules of the data directory of `paths`, as read at
  // construction: the writer of every road by which records enter.
  SqliteActivityWriter(db::Connection& db, const AppPaths& paths);
  // Rows pass `rules`: a rewrite of the stored history by rules of its own.
  SqliteActivityWriter(db::Connection& db, std::shared_ptr<const privacy::RuleSet> rules);
  ~SqliteActivityWriter() override;

 private:
  std::vector<std::int64_t> store_new(RecordTable table,
                                      const std::vector<RowValues>& rows) override;
  bool store_changes(RecordTable table, std::int64_t id, const RowValues& changes) override;
  std::optional<std::string> stored_text(RecordTable table, std::int64_t id,
                                         const std::string& column) override;

  // A statement prepared once per writer (an import writes row by row).
  db::Statement& statement(const std::string& sql);

  db::Connection& db_;
  std::map<std::string, db::Statement> statements_;
};

}  // namespace vk::activities
