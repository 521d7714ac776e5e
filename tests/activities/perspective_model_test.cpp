// Perspective models over a scratch copy of the template database.
#include "activities/modules/perspective_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "testing/temp_dir.h"

namespace vk::activities {
namespace {

using testing::TempDir;

// A predictor that answers fixed predictions and notes the texts asked.
class FakePredictor : public ActivityPredictor {
 public:
  Prediction predict(const std::string& text) const override {
    asked.push_back(text);
    return answer;
  }
  Prediction answer;
  mutable std::vector<std::string> asked;
};

class FakeProvider : public PredictorProvider {
 public:
  std::shared_ptr<const ActivityPredictor> get_predictor(db::Connection&,
                                                         std::int64_t id) override {
    return id == perspective ? predictor : nullptr;
  }
  std::int64_t perspective = 0;
  std::shared_ptr<FakePredictor> predictor = std::make_shared<FakePredictor>();
};

class PerspectiveModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(testing::resource_dir() / "db.sqlite3", dir_ / "db.sqlite3");
    db_.emplace(db::Connection::open(dir_ / "db.sqlite3"));
  }
  void TearDown() override { install_predictor_provider(nullptr); }

  std::int64_t perspective(const char* model = nullptr) {
    auto st = db_->prepare(
        "INSERT INTO activities_perspective (name, color, use_def_color, categorize_model) "
        "VALUES ('p', '#000', 1, ?1)");
    st.bind(1, model ? std::optional<std::string>(model) : std::nullopt);
    st.run();
    return db_->last_insert_rowid();
  }
  std::int64_t category(std::int64_t p, const std::string& name, const std::string& color) {
    auto st = db_->prepare(
        "INSERT INTO activities_category (name, color, perspective_id) VALUES (?1, ?2, ?3)");
    st.bind(1, name).bind(2, color).bind(3, p);
    st.run();
    return db_->last_insert_rowid();
  }
  std::int64_t pair(std::int64_t c, const std::string& app, const std::string& title) {
    auto st = db_->prepare(
        "INSERT INTO activities_categorizedactivity (app, title, category_id) VALUES (?1, ?2, ?3)");
    st.bind(1, app).bind(2, title).bind(3, c);
    st.run();
    return db_->last_insert_rowid();
  }
  void keyword(std::int64_t c, const std::string& word, bool positive = true) {
    auto st = db_->prepare(
        "INSERT INTO activities_categorizedkeyword (word, positive, category_id) VALUES (?1, ?2, "
        "?3)");
    st.bind(1, word).bind(2, positive ? 1 : 0).bind(3, c);
    st.run();
  }
  std::unique_ptr<CategorizeModel> model(std::int64_t p) { return ModelCreator::create(*db_, p); }

  static ActivityRecord rec(const std::string& app, std::optional<std::string> title,
                            std::int64_t duration = 60, std::int64_t strokes = 0, double dx = 0,
                            double dy = 0) {
    ActivityRecord r;
    r.app = app;
    r.title = std::move(title);
    r.duration = duration;
    r.strokes = strokes;
    r.scrolls = 0;
    r.distance_x = dx;
    r.distance_y = dy;
    return r;
  }

  TempDir dir_;
  std::optional<db::Connection> db_;
};

const std::string kCafeNfc = "caf\xC3\xA9";   // é precomposed
const std::string kCafeNfd = "cafe\xCC\x81";  // e + combining acute

TEST_F(PerspectiveModelTest, RuleMatchingOrder) {
  const auto p = perspective();
  const auto low = category(p, "開発", "#111");
  const auto high = category(p, "会議", "#222");
  keyword(low, "report");
  keyword(high, "report");
  keyword(high, "zoom");
  const auto registered = pair(high, "editor", "weekly report");
  auto m = model(p);

  // A registered pair of a later category beats an earlier keyword rule.
  const ColorInfo& exact = m->get_colors(rec("editor", "weekly report"));
  EXPECT_EQ(exact.categoryId, high);
  EXPECT_EQ(exact.eventId, registered);
  EXPECT_EQ(exact.stringColor, "#d8469b");
  EXPECT_EQ(exact.backgroundColor, "#222");
  EXPECT_EQ(exact.categoryName, "会議");
  EXPECT_FALSE(exact.possibility.has_value());

  // Two keyword rules match: the lower category id wins.
  const ColorInfo& kw = m->get_colors(rec("editor", "monthly report"));
  EXPECT_EQ(kw.categoryId, low);
  EXPECT_FALSE(kw.eventId.has_value());
  EXPECT_EQ(kw.stringColor, "hsla(0,0%,100%,.7)");

  // Pairs compare exactly: letter case and composition matter.
  EXPECT_EQ(m->get_colors(rec("Editor", "weekly Report")).categoryId, std::nullopt);
  const ColorInfo& none = m->get_colors(rec("browser", "news"));
  EXPECT_EQ(none.backgroundColor, "#17192d");
  EXPECT_EQ(none.categoryName, "undefined");
  EXPECT_EQ(none.stringColor, "hsla(0,0%,100%,.7)");
}

TEST_F(PerspectiveModelTest, KeywordPatterns) {
  const auto p = perspective();
  const auto mail = category(p, "mail", "#1");
  keyword(mail, "lInb");  // across the app/title join
  const auto cafe = category(p, "cafe", "#2");
  keyword(cafe, kCafeNfc);
  const auto others = category(p, "others", "#3");
  keyword(others, "secret", false);  // negative only: everything without it
  auto m = model(p);

  EXPECT_EQ(m->get_colors(rec("Mail", "Inbox")).categoryId, mail);
  EXPECT_EQ(m->get_colors(rec("browser", "menu " + kCafeNfd)).categoryId, cafe);
  EXPECT_EQ(m->get_colors(rec("browser", "menu " + kCafeNfc)).categoryId, cafe);
  EXPECT_EQ(m->get_colors(rec("terminal", "top")).categoryId, others);
  EXPECT_EQ(m->get_colors(rec("terminal", "secret plan")).categoryId, std::nullopt);
  EXPECT_EQ(m->get_colors(rec("mail", "linbox")).categoryId, others);  // case-sensitive
  // Merged by application: no title, matched with an empty one.
  EXPECT_EQ(m->get_colors(rec("Mai", std::nullopt)).categoryId, others);

  // The pattern text of a category with both kinds of words.
  EXPECT_EQ(getRegex({"A", "B"}, {"N"}), "^(?!.*(N)).*(A|B).*$");
  EXPECT_EQ(getRegex({kCafeNfd}, {}), "^.*(" + kCafeNfc + "|" + kCafeNfd + ").*$");
  EXPECT_EQ(getRegex({}, {}), std::nullopt);
}

TEST_F(PerspectiveModelTest, InvalidKeywordFailsWhenReached) {
  const auto p = perspective();
  pair(category(p, "a", "#1"), "editor", "x");
  keyword(category(p, "b", "#2"), "(unclosed");
  auto m = model(p);  // building succeeds
  EXPECT_EQ(m->get_colors(rec("editor", "x")).eventId.has_value(), true);
  EXPECT_THROW(m->get_colors(rec("editor", "y")), std::runtime_error);
}

TEST_F(PerspectiveModelTest, PerspectivesWithoutCategories) {
  EXPECT_EQ(model(perspective())->get_colors(rec("editor", "x")).categoryName, "undefined");
  EXPECT_EQ(model(perspective("InputValueModel"))->get_colors(rec("editor", "x", 5)).categoryId,
            19);
  EXPECT_THROW(model(9999), std::runtime_error);
}

TEST_F(PerspectiveModelTest, InputValueKinds) {
  auto m = model(perspective("InputValueModel"));
  struct Case {
    ActivityRecord r;
    std::int64_t id;
    const char* name;
    const char* color;
  } cases[] = {
      {rec("editor", "x", 9, 9, 999.9), 19, "ザッピング", "#7fffff"},
      {rec("editor", "x", 9, 10), 21, "アウトプット", "#7f7fff"},
      {rec("editor", "x", 9, 0, 600, 800), 21, "アウトプット", "#7f7fff"},  // distance 1000
      {rec("editor", "x", 10, 9, 999.9), 20, "インプット", "#7fbfff"},
      {rec("editor", "x", 10, 10), 21, "アウトプット", "#7f7fff"},
  };
  for (const auto& c : cases) {
    const ColorInfo& info = m->get_colors(c.r);
    EXPECT_EQ(info.categoryId, c.id) << c.name;
    EXPECT_EQ(info.categoryName, c.name);
    EXPECT_EQ(info.backgroundColor, c.color);
    EXPECT_EQ(info.stringColor, "#d8469b");
  }
  ActivityRecord audio;
  audio.app = "audio_stream";
  audio.title = "call:meeting";
  audio.duration = 3;
  EXPECT_EQ(m->get_colors(audio).categoryName, "オーディオストリーム");
  EXPECT_EQ(m->get_colors(audio).backgroundColor, "#ffd700");
}

TEST_F(PerspectiveModelTest, ClassifierModels) {
  FakeProvider provider;
  install_predictor_provider(&provider);
  const auto p = perspective("AIPerspectiveModel");
  const auto high = perspective("AIPerspectiveModelHighPossibility");
  const auto c = category(p, "資料", "#abc");
  keyword(c, "never consulted");
  provider.perspective = p;
  provider.predictor->answer = {c, 0.875};

  auto m = model(p);
  const ColorInfo& info = m->get_colors(rec("Mail", "Inbox"));
  EXPECT_EQ(info.categoryId, c);
  EXPECT_EQ(info.possibility, "87.50%");
  EXPECT_EQ(info.fontWeight, "normal");
  EXPECT_EQ(info.stringColor, "hsla(0,0%,100%,.7)");
  ASSERT_EQ(provider.predictor->asked.size(), 1u);
  EXPECT_EQ(provider.predictor->asked[0], "Mail Inbox");
  m->get_colors(rec("Mail", "Inbox"));  // the same pair is asked once
  EXPECT_EQ(provider.predictor->asked.size(), 1u);

  provider.predictor->answer = {c, 0.4999};
  EXPECT_EQ(model(p)->get_colors(rec("a", "b")).stringColor, "#777777");
  EXPECT_EQ(model(p)->get_colors(rec("a", "b")).categoryId, c);

  // The high-possibility model: the same category, read through its perspective.
  provider.perspective = high;
  const auto hc = category(high, "資料", "#abc");
  provider.predictor->answer = {hc, 0.4999};
  auto hm = model(high);
  const ColorInfo& low = hm->get_colors(rec("a", "b"));
  EXPECT_EQ(low.categoryId, std::nullopt);
  EXPECT_EQ(low.categoryName, "undefined");
  EXPECT_EQ(low.backgroundColor, "#17192d");
  EXPECT_EQ(low.stringColor, "#777777");
  EXPECT_EQ(low.possibility, "49.99%");
  provider.predictor->answer = {hc, 0.5};
  EXPECT_EQ(model(high)->get_colors(rec("a", "b")).categoryId, hc);

  // A label naming no category of the perspective, or no predictor: no match.
  provider.predictor->answer = {c, 0.9};
  EXPECT_EQ(model(high)->get_colors(rec("a", "b")).categoryName, "undefined");
  provider.perspective = 0;
  EXPECT_EQ(model(p)->get_colors(rec("a", "b")).categoryName, "undefined");
}

}  // namespace
}  // namespace vk::activities
