#include "ai/predictor_manager.h"

#include <date/tz.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "activities/storage/activity_rows.h"
#include "activities/storage/categorized_pairs.h"
#include "ai/label_codes.h"
#include "ai/logistic_regression.h"
#include "ai/score_report.h"
#include "ai/tfidf_vectorizer.h"
#include "ai/train_test_split.h"
#include "common/errors.h"
#include "common/logging.h"
#include "common/sqlite.h"

namespace vk::ai {

namespace fs = std::filesystem;

namespace {

std::shared_ptr<spdlog::logger> logger() { return log::server_logger("server.ai"); }

// The rows at `idx` of `x`, in that order.
SparseRows pick_rows(const SparseRows& x, const std::vector<std::size_t>& idx) {
  SparseRows part(static_cast<Eigen::Index>(idx.size()), x.cols());
  std::size_t nnz = 0;
  for (auto i : idx)
    nnz += static_cast<std::size_t>(x.row(static_cast<Eigen::Index>(i)).nonZeros());
  part.resizeNonZeros(static_cast<Eigen::Index>(nnz));
  int* outer = part.outerIndexPtr();
  int* inner = part.innerIndexPtr();
  double* value = part.valuePtr();
  int k = 0;
  outer[0] = 0;
  for (std::size_t r = 0; r < idx.size(); ++r) {
    for (SparseRows::InnerIterator it(x, static_cast<Eigen::Index>(idx[r])); it; ++it) {
      inner[k] = static_cast<int>(it.col());
      value[k] = it.value();
      ++k;
    }
    outer[r + 1] = k;
  }
  return part;
}

}  // namespace

bool is_predictor_name(std::string_view name) {
  auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || name.size() - dash - 1 != 14) return false;
  auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return digits(name.substr(0, dash)) && digits(name.substr(dash + 1));
}

PredictorManager::PredictorManager(fs::path predictors_dir,
                                   std::shared_ptr<const Tokenizer> tokenizer, const Clock& clock)
    : predictors_dir_(std::move(predictors_dir)), tokenizer_(std::move(tokenizer)), clock_(clock) {}

std::shared_ptr<PredictorManager> PredictorManager::instance(const fs::path& predictors_dir) {
  static std::mutex mu;
  static std::shared_ptr<PredictorManager> manager;  // guarded by mu
  std::lock_guard<std::mutex> lock(mu);
  if (!manager || manager->predictors_dir() != predictors_dir) {
    manager = std::make_shared<PredictorManager>(predictors_dir, shared_tokenizer());
  }
  return manager;
}

fs::path PredictorManager::predictor_location(const std::string& name) const {
  if (!is_predictor_name(name)) {
    throw UnsafePredictorName("refusing predictor name '" + name.substr(0, 64) +
                              "': not of the form <perspective>-<14 digits>");
  }
  fs::path location = predictors_dir_ / name;
  // A folder replaced by a link to elsewhere must not be read or removed.
  fs::path root = fs::weakly_canonical(predictors_dir_);
  if (fs::weakly_canonical(location).parent_path() != root) {
    throw UnsafePredictorName("refusing predictor '" + name + "': it resolves outside " +
                              predictors_dir_.string());
  }
  return location;
}

fs::path PredictorManager::create_predictor_location(const std::string& name) {
  fs::create_directories(predictors_dir_);
  fs::path location = predictor_location(name);
  if (!fs::create_directory(location)) {
    throw TrainingError("predictor folder " + location.string() + " exists already");
  }
  return location;
}

void PredictorManager::delete_predictor_location(const std::string& name) {
  fs::path location = predictor_location(name);
  // remove_all removes a link itself, never what it points to.
  fs::remove_all(location);
}

std::shared_ptr<const Predictor> PredictorManager::load_from(const std::string& name) const {
  return std::make_shared<const Predictor>(predictor_location(name), name, tokenizer_);
}

std::shared_ptr<const Predictor> PredictorManager::get_predictor(db::Connection& db,
                                                                 std::int64_t p_id) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = cache_.find(p_id);
    if (it != cache_.end() && it->second) return it->second;
  }
  auto predictor = load_predictor(db, p_id);
  std::lock_guard<std::mutex> lock(mu_);
  // A deletion between the load and here must not leave the deleted
  // predictor in use.
  if (predictor && deleted_.count(predictor->get_name())) return nullptr;
  cache_[p_id] = predictor;
  return predictor;
}

std::shared_ptr<const Predictor> PredictorManager::load_predictor(db::Connection& db,
                                                                  std::int64_t p_id) {
  auto name = name_in_use(db, p_id);
  if (!name) return nullptr;
  try {
    return load_from(*name);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mu_);
    if (deleted_.count(*name)) return nullptr;
    throw;
  }
}

void PredictorManager::activate_predictor(std::int64_t p_id, const std::string& p_name) {
  auto predictor = load_from(p_name);
  std::lock_guard<std::mutex> lock(mu_);
  deleted_.erase(p_name);
  cache_[p_id] = std::move(predictor);
}

bool PredictorManager::delete_predictor(db::Connection& db, std::optional<std::int64_t> p_id,
                                        const std::string& p_name) {
  if (!p_id || *p_id == 0 || p_name.empty()) return false;
  db::Transaction tx(db);
  auto id = find_predictor_id(db, *p_id, p_name);
  if (!id) {
    throw std::runtime_error("no predictor '" + p_name + "' of perspective " +
                             std::to_string(*p_id));
  }
  predictor_location(p_name);  // refuse an unsafe name before changing anything
  delete_predictor_record(db, *id);
  delete_predictor_location(p_name);
  tx.commit();
  {
    std::lock_guard<std::mutex> lock(mu_);
    deleted_.insert(p_name);
    auto it = cache_.find(*p_id);
    if (it != cache_.end() && it->second && it->second->get_name() == p_name) it->second.reset();
  }
  SPDLOG_LOGGER_INFO(logger(), "deleted predictor {} of perspective {}", p_name, *p_id);
  return true;
}

std::vector<LearningRow> PredictorManager::get_registered_activities(db::Connection& db,
                                                                     std::int64_t p_id) {
  std::vector<LearningRow> out;
  for (const auto& pair : activities::categorized_pairs(db, p_id)) {
    out.push_back(
        {pair.app + " " + pair.title, std::to_string(pair.category_id), pair.category_name});
  }
  return out;
}

std::vector<std::string> PredictorManager::get_audio_activities(db::Connection& db,
                                                                std::optional<Instant> start,
                                                                std::optional<Instant> end) {
  std::vector<std::string> out;
  for (const auto& row : activities::read_audio_labels(db, start, end)) {
    const activities::AppTitle& label = row.selected == 0   ? row.start
                                        : row.selected == 1 ? row.longest
                                                            : row.another;
    out.push_back("audio_stream " + label.app + ":" + label.title);
  }
  return out;
}

std::vector<LearningRow> PredictorManager::create_learning_data(db::Connection& db,
                                                                std::int64_t p_id,
                                                                std::optional<Instant> start,
                                                                std::optional<Instant> end,
                                                                const std::string& data_source) {
  std::vector<LearningRow> pairs = get_registered_activities(db, p_id);
  if (data_source == "CategorizedActivity") return pairs;

  // The first registered pair of each text decides its category.
  std::unordered_map<std::string, std::size_t> first_pair;
  for (std::size_t i = 0; i < pairs.size(); ++i) first_pair.try_emplace(pairs[i].title, i);
  std::vector<LearningRow> rows;
  auto consider = [&](std::string text) {
    auto it = first_pair.find(text);
    if (it == first_pair.end()) return;
    const LearningRow& pair = pairs[it->second];
    rows.push_back({std::move(text), pair.category_id, pair.name});
  };
  for (const auto& row : activities::read_window_pairs(db, start, end)) {
    consider(row.app + " " + row.title);
  }
  for (std::string& text : get_audio_activities(db, start, end)) consider(std::move(text));
  return rows;
}

ActivityPredictorRecord PredictorManager::create_predictor(db::Connection& db, std::int64_t p_id,
                                                           std::optional<Instant> start,
                                                           std::optional<Instant> end,
                                                           const std::string& data_source,
                                                           const TrainingHooks& hooks) {
  const Instant now = clock_.now();
  const auto local =
      date::make_zoned(display_zone(), std::chrono::floor<std::chrono::seconds>(now));
  const std::string name = std::to_string(p_id) + "-" + date::format("%Y%m%d%H%M%S", local);
  const fs::path location = create_predictor_location(name);
  auto log = logger();
  try {
    SPDLOG_LOGGER_INFO(log, "training predictor {} for perspective {} (data source {})", name, p_id,
                       data_source == "CategorizedActivity" ? data_source : "Activity");
    ActivityPredictorRecord record;
    record.p_id = p_id;
    record.name = name;
    record.created_dtime = now;
    record.data_start = start;
    record.data_end = end;

    auto built = create_learning_data(db, p_id, record.data_start, record.data_end, data_source);
    if (hooks.data_read) hooks.data_read();
    if (built.empty())
      throw TrainingError("no learning data for perspective " + std::to_string(p_id));
    write_csv(location / kLearningDataFile, built);
    const std::vector<LearningRow> rows = read_csv(location / kLearningDataFile);
    SPDLOG_LOGGER_INFO(log, "predictor {}: {} learning rows", name, rows.size());

    std::vector<std::string> label_texts;
    label_texts.reserve(rows.size());
    for (const auto& r : rows) label_texts.push_back(r.category_id);
    const LabelCodes codes(label_texts);
    const std::vector<int> y = codes.encode(rows);
    const std::vector<std::string> names = labelToNameforList(rows, codes.labels());
    save_labels(location, codes);

    std::vector<std::string> texts;
    texts.reserve(rows.size());
    for (const auto& r : rows) texts.push_back(tokenize(*tokenizer_, r.title));
    TfidfVectorizer vectorizer;
    const SparseRows x = vectorizer.fit_transform(texts);
    save_vectorizer(location, vectorizer);
    SPDLOG_LOGGER_INFO(log, "predictor {}: {} features, {} categories", name,
                       vectorizer.feature_count(), codes.classes());

    Split split;
    try {
      split = stratified_split(y, codes.classes());
    } catch (const SingleRowClassError& e) {
      SPDLOG_LOGGER_INFO(log, "predictor {}: {}", name, e.what());
      throw InvalidInput(kTooFewRowsMessage);
    }
    if (codes.classes() < 2) throw TrainingError("the learning data names a single category");
    std::vector<int> y_train, y_test;
    for (auto i : split.train) y_train.push_back(y[i]);
    for (auto i : split.test) y_test.push_back(y[i]);

    FitOptions options;
    options.progress = [&](int iteration, double objective, double max_gradient) {
      if (iteration % 50 == 0) {
        SPDLOG_LOGGER_INFO(log, "predictor {}: iteration {}, objective {:.6g}, gradient {:.3g}",
                           name, iteration, objective, max_gradient);
      }
    };
    FitSummary summary;
    const auto model = LogisticRegression::fit(pick_rows(x, split.train), y_train, codes.classes(),
                                               options, &summary);
    SPDLOG_LOGGER_INFO(log, "predictor {}: fitted on {} rows in {} iterations ({})", name,
                       split.train.size(), summary.iterations, summary.stop_reason);
    save_model(location, model);

    record.score = score_report(y_test, model.predict(pick_rows(x, split.test)), names);
    record.num_of_labels = codes.classes();
    record.num_of_learning_data = static_cast<std::int64_t>(split.train.size());

    {
      std::unique_lock<std::mutex> writing;
      if (hooks.lock_for_write) writing = hooks.lock_for_write();
      record.id = insert_predictor_record(db, record);
    }
    SPDLOG_LOGGER_INFO(log, "predictor {}: stored as record {}; test results:\n{}", name, record.id,
                       *record.score);
    return record;
  } catch (const std::exception& e) {
    SPDLOG_LOGGER_WARN(log, "predictor {}: training failed: {}", name, e.what());
    std::error_code ec;
    fs::remove_all(location, ec);
    throw;
  }
}

}  // namespace vk::ai
