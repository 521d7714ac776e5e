// Categorising a month of window records with a perspective whose active
// predictor decides, against the same records under a rule perspective with
// the same categories, pairs and a few keywords each.
//
// usage: ai_categorise_bench [records=15000] [distinct_pairs=2000] [runs=5]
// Uses a scratch copy of the template database; prints the time per run of
// each model (a fresh model per run, as each request builds one).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "activities/modules/perspective_model.h"
#include "activities/storage/activity_record.h"
#include "ai/manager_predictor_provider.h"
#include "ai/predictor_manager.h"
#include "common/sqlite.h"

namespace {

using Timer = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char* kWords[] = {"会議",   "資料", "作成", "メール", "報告", "予算", "設計", "確認",
                        "議事録", "顧客", "売上", "集計",   "請求", "契約", "開発", "検索"};
const char* kApps[] = {"Chrome", "Word", "Excel", "Slack", "Zoom", "Code", "Mail", "Finder"};

std::int64_t add_perspective(vk::db::Connection& db, const char* model) {
  db.prepare(
        "INSERT INTO activities_perspective (name, color, use_def_color, categorize_model)"
        " VALUES ('bench', '#fff', 0, ?1)")
      .bind(1, model)
      .run();
  return db.last_insert_rowid();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vk;
  const int records = argc > 1 ? std::atoi(argv[1]) : 15000;
  const int distinct = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  const int categories = 20;

  fs::path dir = fs::temp_directory_path() / ("vk-ai-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(VK_RESOURCE_DIR) / "db.sqlite3", dir / "db.sqlite3");
  auto db = db::Connection::open(dir / "db.sqlite3");

  // The distinct window pairs of the month.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < distinct; ++i) {
    std::string title = std::string(kWords[i % 16]) + " " + kWords[(i / 16) % 16] + " 案件" +
                        std::to_string(i % 97) + " - " + kApps[i % 8];
    pairs.emplace_back(kApps[(i / 3) % 8], title);
  }
  // Both perspectives: the same 20 categories, each registering five pairs
  // and owning two keywords.
  std::int64_t rule = add_perspective(db, "PerspectiveModel");
  std::int64_t ai = add_perspective(db, "AIPerspectiveModel");
  for (std::int64_t p : {rule, ai}) {
    for (int c = 0; c < categories; ++c) {
      db.prepare(
            "INSERT INTO activities_category (name, color, perspective_id)"
            " VALUES (?1, '#336699', ?2)")
          .bind_all("category " + std::to_string(c), p)
          .run();
      std::int64_t id = db.last_insert_rowid();
      for (int k = 0; k < 5; ++k) {
        const auto& [app, title] = pairs[static_cast<std::size_t>((c * 5 + k) * 7 % distinct)];
        db.prepare(
              "INSERT INTO activities_categorizedactivity (app, title, category_id)"
              " VALUES (?1, ?2, ?3)")
            .bind_all(app, title, id)
            .run();
      }
      for (int k = 0; k < 2; ++k) {
        db.prepare(
              "INSERT INTO activities_categorizedkeyword (word, positive, category_id)"
              " VALUES (?1, 1, ?2)")
            .bind_all(std::string("案件") + std::to_string(c * 2 + k) + " ", id)
            .run();
      }
    }
  }
  // A month of history: every registered pair occurs, and many others.
  std::vector<activities::ActivityRecord> month;
  {
    db::Transaction tx(db);
    auto ins = db.prepare(
        "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes,"
        " scrolls, app, title) VALUES (?1, 60, 0, 0, 0, 0, ?2, ?3)");
    Instant t = *parse_query_datetime("2025-07-01 09:00:00.0");
    for (int i = 0; i < records; ++i) {
      const auto& [app, title] = pairs[static_cast<std::size_t>((i * 7) % distinct)];
      ins.reset();
      ins.bind_all(format_stored(t), app, title).run();
      activities::ActivityRecord r;
      r.start_time = t;
      r.duration = 60;
      r.app = app;
      r.title = title;
      month.push_back(std::move(r));
      t += std::chrono::seconds(150);
    }
    tx.commit();
  }

  ai::ManagerPredictorProvider provider(dir / "predictors");
  activities::install_predictor_provider(&provider);
  auto manager = ai::PredictorManager::instance(dir / "predictors");
  auto t0 = Timer::now();
  auto trained = manager->create_predictor(db, ai, std::nullopt, std::nullopt);
  const double t_train = std::chrono::duration<double>(Timer::now() - t0).count();
  manager->activate_predictor(ai, *trained.name);
  std::printf("trained on %lld rows in %.3f s\n",
              static_cast<long long>(trained.num_of_learning_data), t_train);

  auto time_model = [&](std::int64_t perspective) {
    double best = 1e9;
    std::size_t matched = 0;
    for (int r = 0; r < runs; ++r) {
      auto start = Timer::now();
      auto model = activities::ModelCreator::create(db, perspective);
      matched = 0;
      for (const auto& rec : month) matched += model->get_colors(rec).categoryId.has_value();
      best = std::min(best, std::chrono::duration<double>(Timer::now() - start).count());
    }
    return std::make_pair(best, matched);
  };
  auto [t_rule, m_rule] = time_model(rule);
  auto [t_ai, m_ai] = time_model(ai);
  std::printf("%d records (%d distinct pairs), best of %d runs:\n", records, distinct, runs);
  std::printf("  rule perspective       %.4f s  (%zu categorised)\n", t_rule, m_rule);
  std::printf("  predictor perspective  %.4f s  (%zu categorised)\n", t_ai, m_ai);
  std::printf("  ratio predictor/rule   %.2fx (goal <= 3x)\n", t_ai / t_rule);
  activities::install_predictor_provider(nullptr);
  fs::remove_all(dir);
  return 0;
}
