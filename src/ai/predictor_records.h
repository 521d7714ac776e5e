// The ActivityPredictor records: one per trained predictor, naming its folder
// and saying whether it is the one in use for its perspective. Every query of
// the predictor table is here.
// Thread rule: none of its own; a connection is used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/datetime.h"

namespace vk::db {
class Connection;
}

namespace vk::ai {

struct ActivityPredictorRecord {
  std::int64_t id = 0;
  std::int64_t p_id = 0;
  std::optional<std::string> name;
  Instant created_dtime{};
  std::optional<Instant> data_start;
  std::optional<Instant> data_end;
  std::int64_t num_of_labels = 0;
  std::int64_t num_of_learning_data = 0;
  std::optional<std::string> score;
  bool using_ = false;
};

// The record `id`, or nothing. A stored date-time that does not read throws
// std::runtime_error.
std::optional<ActivityPredictorRecord> find_predictor_record(db::Connection& db, std::int64_t id);
// Without `p_id`: every record by id; with it: that perspective's records,
// newest created_dtime first.
std::vector<ActivityPredictorRecord> list_predictor_records(db::Connection& db,
                                                            std::optional<std::int64_t> p_id);
// The name of the one record of `p_id` in use ("" for a record without a
// name); nothing when no record or several are in use.
std::optional<std::string> name_in_use(db::Connection& db, std::int64_t p_id);
// The id of the first record of `p_id` named `name`, or nothing.
std::optional<std::int64_t> find_predictor_id(db::Connection& db, std::int64_t p_id,
                                              const std::string& name);

// Stores `record` (its id ignored) as not in use; answers the new id.
std::int64_t insert_predictor_record(db::Connection& db, const ActivityPredictorRecord& record);
void delete_predictor_record(db::Connection& db, std::int64_t id);
// Makes `record` the one in use for its perspective, in one transaction.
void use_predictor_record(db::Connection& db, const ActivityPredictorRecord& record);

}  // namespace vk::ai
