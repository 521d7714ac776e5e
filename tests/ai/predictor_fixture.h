// A scratch data directory with a fresh database and verbs that register
// perspectives, categories, pairs and history rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/datetime.h"
#include "common/paths.h"
#include "common/sqlite.h"
#include "testing/temp_dir.h"

namespace vk::ai::testing {

class PredictorFixture : public ::testing::Test {
 protected:
  PredictorFixture() {
    paths_.data_dir = dir_ / "data";
    paths_.resource_dir = vk::testing::resource_dir();
    std::filesystem::create_directories(paths_.data_dir);
    std::filesystem::copy_file(paths_.template_db(), paths_.db());
    db_ = std::make_unique<db::Connection>(db::Connection::open(paths_.db()));
  }

  db::Connection& db() { return *db_; }
  const AppPaths& paths() const { return paths_; }
  std::filesystem::path predictors() const { return paths_.predictors_dir(); }

  std::int64_t perspective(const std::string& name = "work") {
    db().prepare(
            "INSERT INTO activities_perspective (name, color, use_def_color,"
            " categorize_model) VALUES (?1, '#fff', 0, 'AIPerspectiveModel')")
        .bind_all(name)
        .run();
    return db().last_insert_rowid();
  }
  std::int64_t category(std::int64_t perspective, const std::string& name,
                        std::optional<std::int64_t> id = std::nullopt) {
    db().prepare(
            "INSERT INTO activities_category (id, name, color, perspective_id)"
            " VALUES (?1, ?2, '#123456', ?3)")
        .bind(1, id)
        .bind(2, name)
        .bind(3, perspective)
        .run();
    return db().last_insert_rowid();
  }
  void pair(std::int64_t category, const std::string& app, const std::string& title) {
    db().prepare(
            "INSERT INTO activities_categorizedactivity (app, title, category_id)"
            " VALUES (?1, ?2, ?3)")
        .bind_all(app, title, category)
        .run();
  }
  void keyword(std::int64_t category, const std::string& word, bool positive = true) {
    db().prepare(
            "INSERT INTO activities_categorizedkeyword (word, positive, category_id)"
            " VALUES (?1, ?2, ?3)")
        .bind_all(word, positive ? 1 : 0, category)
        .run();
  }
  // `start` is a wall-clock time of the display zone, "2024-05-01 09:00:00".
  void activity(const std::string& start, const std::string& app, const std::string& title) {
    db().prepare(
            "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y,"
            " strokes, scrolls, app, title) VALUES (?1, 60, 0, 0, 0, 0, ?2, ?3)")
        .bind_all(stored(start), app, title)
        .run();
  }
  void audio(const std::string& start, int selected, const std::string& start_app,
             const std::string& start_title, std::optional<std::string> longest_app,
             std::optional<std::string> longest_title) {
    db().prepare(
            "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app,"
            " start_title, longest_app, longest_title, another_app, another_title, selected,"
            " show_policy) VALUES (?1, ?2, 10, ?3, ?4, ?5, ?6, NULL, NULL, ?7, 0)")
        .bind(1, stored(start))
        .bind(2, stored(start) + ".5")
        .bind(3, start_app)
        .bind(4, start_title)
        .bind(5, longest_app)
        .bind(6, longest_title)
        .bind(7, selected)
        .run();
  }
  static std::string stored(const std::string& local) {
    return format_stored(*parse_query_datetime(local + ".0"));
  }
  std::int64_t count(const std::string& sql) {
    auto st = db().prepare(sql);
    st.step();
    return st.get_int(0);
  }

 private:
  vk::testing::TempDir dir_;
  AppPaths paths_;
  std::unique_ptr<db::Connection> db_;
};

}  // namespace vk::ai::testing
