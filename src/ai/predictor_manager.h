// PredictorManager: trains predictors for a perspective, keeps them as
// folders under the predictors folder with one ActivityPredictor record each,
// holds the predictor in use for each perspective loaded in memory, and
// deletes predictors.
//
// Predictor names come from the database, which a user can replace with a
// file of their own: before any file operation a name must read digits, "-",
// fourteen digits, and resolve to a folder directly inside the predictors
// folder; otherwise the operation fails with UnsafePredictorName and touches
// no file.
//
// Thread rule: any member may be called from several threads at once. The
// cache is guarded by its own lock; the database is reached through the
// caller's connection, whose transactions and locks are the caller's (the
// server lets trainings and predictions run beside each other and beside
// reads, and runs activations and deletions one writer at a time). A
// training's folder is its own: two trainings never share a name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ai/learning_rows.h"
#include "ai/predictor.h"
#include "ai/predictor_records.h"
#include "ai/tokenizer.h"
#include "common/clock.h"
#include "common/datetime.h"

namespace vk::db {
class Connection;
}

namespace vk::ai {

// The message of a training refused because a category has a single
// learning row.
inline constexpr const char* kTooFewRowsMessage =
    "各カテゴリーに最低2件以上の学習データが必要です。";

// A predictor name that is not of the form "<digits>-<14 digits>" or that
// does not resolve inside the predictors folder.
class UnsafePredictorName : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A training that the learning data cannot support (500 at the endpoint).
class TrainingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True for "<digits>-<14 digits>".
bool is_predictor_name(std::string_view name);

// How a training reaches the database around its long computation. The
// defaults suit a caller that holds the database for the whole call.
struct TrainingHooks {
  // Called once the learning data is read: the caller may let go of its
  // snapshot for the rest of the training.
  std::function<void()> data_read;
  // Called just before the record is stored; what it answers is held while
  // the record is written.
  std::function<std::unique_lock<std::mutex>()> lock_for_write;
};

class PredictorManager {
 public:
  // `predictors_dir` need not exist yet. `clock` gives the training moment;
  // it must outlive the manager.
  PredictorManager(std::filesystem::path predictors_dir, std::shared_ptr<const Tokenizer> tokenizer,
                   const Clock& clock = system_clock());

  // The process's manager for `predictors_dir`, created on first use under a
  // lock together with the shared tokenizer. A call naming another folder
  // (a test serving several data directories) gets a fresh manager for it.
  static std::shared_ptr<PredictorManager> instance(const std::filesystem::path& predictors_dir);

  const std::filesystem::path& predictors_dir() const { return predictors_dir_; }
  const std::shared_ptr<const Tokenizer>& tokenizer() const { return tokenizer_; }

  // The cached predictor of perspective `p_id`; when there is none, the one
  // load_predictor finds (also remembered when there is none).
  std::shared_ptr<const Predictor> get_predictor(db::Connection& db, std::int64_t p_id);
  // The predictor of the single record of `p_id` in use; nothing when no
  // record or several are in use, or when the record in use (as `db`'s
  // snapshot still shows it) has been deleted since: the request then
  // answers as it would just after the deletion. Load errors of a predictor
  // not deleted reach the caller.
  std::shared_ptr<const Predictor> load_predictor(db::Connection& db, std::int64_t p_id);
  // Loads the folder `p_name` and caches it for `p_id`. No database change.
  void activate_predictor(std::int64_t p_id, const std::string& p_name);
  // False, changing nothing, when `p_id` is absent or zero or `p_name` empty.
  // Throws when no record has this p_id and name; otherwise deletes the
  // record and the folder, clears the cache entry when it held this
  // predictor, and answers true.
  bool delete_predictor(db::Connection& db, std::optional<std::int64_t> p_id,
                        const std::string& p_name);

  // Trains and stores a new predictor on the learning data of [start, end]
  // (an absent bound leaves that side open). Throws InvalidInput
  // (kTooFewRowsMessage) when a category has a single learning row,
  // TrainingError or another exception otherwise; on failure after the
  // folder was created the folder is removed and no record stored.
  // The learning data is read on `db` before any other work; between
  // hooks.data_read and hooks.lock_for_write nothing touches the database.
  ActivityPredictorRecord create_predictor(db::Connection& db, std::int64_t p_id,
                                           std::optional<Instant> start, std::optional<Instant> end,
                                           const std::string& data_source = "Activity",
                                           const TrainingHooks& hooks = {});

  std::vector<LearningRow> create_learning_data(db::Connection& db, std::int64_t p_id,
                                                std::optional<Instant> start,
                                                std::optional<Instant> end,
                                                const std::string& data_source);
  // The perspective's registered pairs by id, as (text, category id, name).
  std::vector<LearningRow> get_registered_activities(db::Connection& db, std::int64_t p_id);
  // The texts of the audio activities starting within the range.
  std::vector<std::string> get_audio_activities(db::Connection& db, std::optional<Instant> start,
                                                std::optional<Instant> end);

  // The folder of predictor `name` (checked as above).
  std::filesystem::path predictor_location(const std::string& name) const;
  // Creates the folder (and the predictors folder); throws TrainingError
  // when it exists already.
  std::filesystem::path create_predictor_location(const std::string& name);
  // Removes the folder with its files; a missing folder counts as removed.
  void delete_predictor_location(const std::string& name);

 private:
  std::shared_ptr<const Predictor> load_from(const std::string& name) const;

  const std::filesystem::path predictors_dir_;
  const std::shared_ptr<const Tokenizer> tokenizer_;
  const Clock& clock_;
  std::mutex mu_;
  std::map<std::int64_t, std::shared_ptr<const Predictor>> cache_;  // guarded by mu_
  // Names of the predictors deleted since start; guarded by mu_. A request
  // reading on a snapshot taken before a deletion still sees its record.
  std::set<std::string> deleted_;
};

}  // namespace vk::ai
