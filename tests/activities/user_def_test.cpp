// The user's definitions under /api/user_def/: the record endpoints of
// perspectives, categories, pairs and keywords, the nested reads, the bulk
// endpoints and the two editors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

using ::testing::ElementsAre;

constexpr const char* kPerspectives = "/api/user_def/Perspective/";
constexpr const char* kCategories = "/api/user_def/Category/";
constexpr const char* kPairs = "/api/user_def/CategorizedActivity/";
constexpr const char* kKeywords = "/api/user_def/CategorizedKeyword/";

// The template database holds one perspective (id 1, index 0).
constexpr std::int64_t kTemplatePerspective = 1;

class UserDefTest : public ApiTest {
 protected:
  std::int64_t created(const std::string& path, const Json& body) {
    Reply r = post_json(path, body);
    EXPECT_EQ(r.status, 201) << path << " " << body.dump() << " -> " << r.body;
    return r.status == 201 ? r.json()["id"].get<std::int64_t>() : -1;
  }
  std::int64_t perspective(const std::string& name, const Json& index = nullptr) {
    return created(kPerspectives,
                   {{"name", name}, {"color", "#123"}, {"use_def_color", false}, {"index", index}});
  }
  std::int64_t category(std::int64_t p, const std::string& name, const Json& index = nullptr) {
    return created(kCategories,
                   {{"perspective", p}, {"name", name}, {"color", "#abc"}, {"index", index}});
  }
  std::int64_t pair(std::int64_t c, const std::string& app, const std::string& title) {
    return created(kPairs, {{"category", c}, {"app", app}, {"title", title}});
  }
  std::int64_t keyword(std::int64_t c, const std::string& word, bool positive = true) {
    return created(kKeywords, {{"category", c}, {"word", word}, {"positive", positive}});
  }
  void eval_pair(std::int64_t c) {
    auto db = open_db();
    db.prepare(
          "INSERT INTO activities_categorizedactivityeval (category_id, app, title) "
          "VALUES (?, 'app', 'title')")
        .bind(1, c)
        .run();
  }
  std::int64_t rows_of_category(std::int64_t c) const {
    std::int64_t n = 0;
    for (const char* t : {"activities_categorizedactivity", "activities_categorizedkeyword",
                          "activities_categorizedactivityeval"}) {
      n += std::stoll(query_text("SELECT count(*) FROM " + std::string(t) +
                                 " WHERE category_id = " + std::to_string(c))
                          .value());
    }
    return n;
  }
  // Every stored definition as one text, to show that a failed request
  // changed nothing.
  std::string snapshot() const {
    std::string out;
    for (const char* sql :
         {"SELECT group_concat(id||'|'||name||'|'||color||'|'||use_def_color||'|'||"
          "ifnull(categorize_model,'-')||'|'||ifnull(\"index\",'-'), ';') FROM "
          "(SELECT * FROM activities_perspective ORDER BY id)",
          "SELECT group_concat(id||'|'||perspective_id||'|'||name||'|'||color||'|'||"
          "ifnull(\"index\",'-'), ';') FROM (SELECT * FROM activities_category ORDER BY id)",
          "SELECT count(*) FROM activities_categorizedactivity",
          "SELECT count(*) FROM activities_categorizedkeyword"}) {
      out += query_text(sql).value_or("") + "\n";
    }
    return out;
  }
  static std::vector<std::int64_t> ids(const Json& list) {
    std::vector<std::int64_t> out;
    for (const auto& e : list) out.push_back(e["id"].get<std::int64_t>());
    return out;
  }
  static std::vector<std::string> members(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items()) out.push_back(k);
    return out;
  }
};

// ---- record endpoints ----

TEST_F(UserDefTest, PerspectiveIsCreatedReadChangedAndReplaced) {
  Reply r = post_json(kPerspectives, {{"id", 77},
                                      {"name", " 仕事 "},
                                      {"color", "#ff0000"},
                                      {"use_def_color", true},
                                      {"index", 3}});
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body, R"({"id":2,"name":"仕事","color":"#ff0000","use_def_color":true,"index":3,)"
                    R"("categorize_model":null})");
  EXPECT_EQ(get("/api/user_def/Perspective/2/").body, r.body);

  r = patch_json("/api/user_def/Perspective/2/", {{"categorize_model", "PerspectiveModel"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["categorize_model"], "PerspectiveModel");
  EXPECT_EQ(r.json()["name"], "仕事");

  // A replace needs every required member.
  r = put_json("/api/user_def/Perspective/2/", {{"name", "x"}, {"color", "#000"}});
  EXPECT_EQ(r.status, 400);
  EXPECT_THAT(members(r.json()), ElementsAre("use_def_color"));
  r = put_json("/api/user_def/Perspective/2/",
               {{"name", "x"}, {"color", "#000"}, {"use_def_color", false}, {"index", nullptr}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["index"], nullptr);
}

TEST_F(UserDefTest, EveryKindAnswersItsMembersInOrder) {
  std::int64_t c = category(kTemplatePerspective, "会議", 0);
  pair(c, "Zoom", "定例");
  keyword(c, "meeting", false);
  EXPECT_EQ(get(std::string(kCategories) + std::to_string(c) + "/").body,
            R"({"id":1,"perspective":1,"name":"会議","color":"#abc","index":0})");
  EXPECT_EQ(get(kPairs).body, R"([{"id":1,"category":1,"app":"Zoom","title":"定例"}])");
  EXPECT_EQ(get(kKeywords).body, R"([{"id":1,"category":1,"word":"meeting","positive":false}])");
}

TEST_F(UserDefTest, RefusedInputAnswers400UnderTheMemberAndStoresNothing) {
  std::int64_t c = category(kTemplatePerspective, "c");
  const std::string before = snapshot();
  const Json perspective = {{"name", "p"}, {"color", "#000"}, {"use_def_color", true}};
  const Json cat = {{"perspective", 1}, {"name", "c"}, {"color", "#000"}};
  const Json pair_body = {{"category", c}, {"app", "a"}, {"title", "t"}};
  const Json kw = {{"category", c}, {"word", "w"}, {"positive", true}};
  struct Case {
    const char* path;
    Json base;
    std::string member;
    Json value;  // null with `drop`: the member is left out
    bool drop = false;
  };
  const std::vector<Case> cases = {
      {kPerspectives, perspective, "name", ""},
      {kPerspectives, perspective, "name", "   "},
      {kPerspectives, perspective, "name", std::string(129, 'n')},
      {kPerspectives, perspective, "color", nullptr},
      {kPerspectives, perspective, "use_def_color", nullptr, true},
      {kPerspectives, perspective, "use_def_color", "maybe"},
      {kPerspectives, perspective, "index", -1},
      {kPerspectives, perspective, "index", "first"},
      {kPerspectives, perspective, "index", 1.5},
      {kPerspectives, perspective, "categorize_model", ""},
      {kPerspectives, perspective, "categorize_model", std::string(129, 'm')},
      {kCategories, cat, "perspective", 999},
      {kCategories, cat, "perspective", nullptr, true},
      {kCategories, cat, "index", -3},
      {kPairs, pair_body, "category", 999},
      {kPairs, pair_body, "title", std::string(257, 't')},
      {kPairs, pair_body, "app", std::string(129, 'a')},
      {kKeywords, kw, "positive", nullptr, true},
      {kKeywords, kw, "word", " "},
  };
  for (const auto& c : cases) {
    Json body = c.base;
    if (c.drop) {
      body.erase(c.member);
    } else {
      body[c.member] = c.value;
    }
    SCOPED_TRACE(std::string(c.path) + " " + body.dump());
    Reply r = post_json(c.path, body);
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_THAT(members(r.json()), ElementsAre(c.member));
  }
  EXPECT_EQ(snapshot(), before);
  // The limits themselves are accepted.
  EXPECT_EQ(
      post_json(kPairs,
                {{"category", c}, {"app", std::string(128, 'a')}, {"title", std::string(256, 't')}})
          .status,
      201);
}

TEST_F(UserDefTest, PerspectivesAreListedByIndexWithNullLastAndTiesByIdOtherKindsById) {
  // The template's perspective 1 has index 0.
  std::int64_t a = perspective("a");     // null
  std::int64_t b = perspective("b", 2);  //
  std::int64_t c = perspective("c", 1);
  std::int64_t d = perspective("d", 2);
  std::int64_t e = perspective("e");  // null
  EXPECT_THAT(ids(get(kPerspectives).json()), ElementsAre(1, c, b, d, a, e));

  std::int64_t c1 = category(b, "c1", 5);
  std::int64_t c2 = category(b, "c2", 0);
  std::int64_t c3 = category(a, "c3");
  EXPECT_THAT(ids(get(kCategories).json()), ElementsAre(c1, c2, c3));
}

TEST_F(UserDefTest, MissingRecordsAnswer404) {
  for (const char* path : {"/api/user_def/Perspective/999/", "/api/user_def/Perspective/abc/",
                           "/api/user_def/Category/999/", "/api/user_def/CategorizedActivity/7/",
                           "/api/user_def/CategorizedKeyword/x/", "/api/user_def/_Perspective/999/",
                           "/api/user_def/_Perspective/abc/", "/api/user_def/_Perspective/1.0/"}) {
    SCOPED_TRACE(path);
    Reply r = get(path);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.json().contains("detail")) << r.body;
  }
  EXPECT_EQ(del("/api/user_def/Perspective/999/").status, 404);
  EXPECT_EQ(patch_json("/api/user_def/Category/999/", {{"name", "x"}}).status, 404);
}

TEST_F(UserDefTest, DeletingAPerspectiveTakesEverythingBelowItAndNothingElse) {
  std::int64_t p = perspective("p");
  std::int64_t c1 = category(p, "c1");
  std::int64_t c2 = category(p, "c2");
  std::int64_t kept = category(kTemplatePerspective, "kept");
  for (std::int64_t c : {c1, c2, kept}) {
    pair(c, "app", "title");
    keyword(c, "word");
    eval_pair(c);
  }
  Reply r = del("/api/user_def/Perspective/" + std::to_string(p) + "/");
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(count_rows("activities_perspective"), 1);
  EXPECT_THAT(ids(get(kCategories).json()), ElementsAre(kept));
  EXPECT_EQ(rows_of_category(c1) + rows_of_category(c2), 0);
  EXPECT_EQ(rows_of_category(kept), 3);
}

TEST_F(UserDefTest, DeletingACategoryTakesItsPairsKeywordsAndEvaluationPairs) {
  std::int64_t c = category(kTemplatePerspective, "c");
  std::int64_t kept = category(kTemplatePerspective, "kept");
  for (std::int64_t id : {c, kept}) {
    pair(id, "app", "title");
    keyword(id, "word");
    eval_pair(id);
  }
  EXPECT_EQ(del("/api/user_def/Category/" + std::to_string(c) + "/").status, 204);
  EXPECT_EQ(rows_of_category(c), 0);
  EXPECT_EQ(rows_of_category(kept), 3);
  EXPECT_EQ(count_rows("activities_perspective"), 1);
}

// ---- nested reads ----

TEST_F(UserDefTest, NestedPerspectiveHoldsCategoriesByIndexWithPairsAndKeywordsById) {
  std::int64_t p = perspective("p", 4);
  std::int64_t late = category(p, "late");  // null index: last
  std::int64_t first = category(p, "first", 0);
  category(kTemplatePerspective, "elsewhere", 0);
  pair(first, "editor", "b");
  pair(first, "editor", "a");
  keyword(first, "x", false);
  Reply r = get("/api/user_def/_Perspective/" + std::to_string(p) + "/");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body,
            "{\"id\":2,\"name\":\"p\",\"color\":\"#123\",\"use_def_color\":false,\"index\":4,"
            "\"categorize_model\":null,\"categories\":["
            "{\"id\":" +
                std::to_string(first) +
                ",\"perspective\":2,\"name\":\"first\",\"color\":\"#abc\",\"index\":0,"
                "\"activities\":[{\"id\":1,\"category\":2,\"app\":\"editor\",\"title\":\"b\"},"
                "{\"id\":2,\"category\":2,\"app\":\"editor\",\"title\":\"a\"}],"
                "\"key_words\":[{\"id\":1,\"category\":2,\"word\":\"x\",\"positive\":false}]},"
                "{\"id\":" +
                std::to_string(late) +
                ",\"perspective\":2,\"name\":\"late\",\"color\":\"#abc\",\"index\":null,"
                "\"activities\":[],\"key_words\":[]}]}");
  // A perspective without categories.
  EXPECT_EQ(get("/api/user_def/_Perspective/" + std::to_string(perspective("empty")) + "/")
                .json()["categories"],
            Json::array());
}

TEST_F(UserDefTest, CategoryListOfAPerspectiveIsByIndexAndNeedsAnIntegerId) {
  std::int64_t p = perspective("p");
  std::int64_t none = category(p, "none");
  std::int64_t two = category(p, "two", 2);
  std::int64_t zero = category(p, "zero", 0);
  category(kTemplatePerspective, "other", 1);
  Reply r = get("/api/user_def/_Category/?p_id=" + std::to_string(p));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_THAT(ids(r.json()), ElementsAre(zero, two, none));
  EXPECT_THAT(members(r.json()[0]), ElementsAre("id", "perspective", "name", "color", "index"));
  EXPECT_EQ(get("/api/user_def/_Category/?p_id=999").body, "[]");

  for (const char* q : {"", "?p_id=", "?p_id=abc", "?p_id=1.5", "?other=1"}) {
    SCOPED_TRACE(q);
    Reply bad = get(std::string("/api/user_def/_Category/") + q);
    EXPECT_EQ(bad.status, 500);
    EXPECT_FALSE(bad.is_json());
  }
}

// ---- bulk endpoints ----

TEST_F(UserDefTest, BulkCreateStoresTheArrayInOrderWithTextsTrimmed) {
  std::int64_t c = category(kTemplatePerspective, "c");
  Reply r = post_json("/api/user_def/bulk_c_activity/",
                      Json::array({{{"category", c}, {"app", "Chrome"}, {"title", "メール  "}},
                                   {{"category", c}, {"app", " Slack"}, {"title", "general"}}}));
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body, R"([{"id":1,"category":1,"app":"Chrome","title":"メール"},)"
                    R"({"id":2,"category":1,"app":"Slack","title":"general"}])");
  EXPECT_EQ(r.body, get(kPairs).body);

  r = post_json("/api/user_def/bulk_c_keywords/",
                Json::array({{{"category", c}, {"word", "会議"}, {"positive", true}},
                             {{"category", c}, {"word", "雑談"}, {"positive", false}}}));
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body, get(kKeywords).body);
  EXPECT_THAT(ids(r.json()), ElementsAre(1, 2));
}

TEST_F(UserDefTest, BulkCreateTakesOneObjectAsOneRecord) {
  std::int64_t c = category(kTemplatePerspective, "c");
  Reply r = post_json("/api/user_def/bulk_c_keywords/",
                      {{"category", c}, {"word", "w"}, {"positive", "true"}});
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body, R"({"id":1,"category":1,"word":"w","positive":true})");
  r = post_json("/api/user_def/bulk_c_activity/", {{"category", c}, {"app", "a"}});
  EXPECT_EQ(r.status, 400);
  EXPECT_THAT(members(r.json()), ElementsAre("title"));
  EXPECT_EQ(post_json("/api/user_def/bulk_c_activity/", Json::array()).body, "[]");
}

TEST_F(UserDefTest, BulkCreateWithAnInvalidElementStoresNothing) {
  std::int64_t c = category(kTemplatePerspective, "c");
  Reply r = post_json("/api/user_def/bulk_c_activity/",
                      Json::array({{{"category", c}, {"app", "a"}, {"title", "t"}},
                                   {{"category", 999}, {"app", "a"}, {"title", "   "}},
                                   {{"category", c}, {"app", "b"}, {"title", "t"}}}));
  EXPECT_EQ(r.status, 400);
  Json errors = r.json();
  ASSERT_EQ(errors.size(), 3u) << r.body;
  EXPECT_EQ(errors[0], Json::object());
  EXPECT_THAT(members(errors[1]), ElementsAre("category", "title"));
  EXPECT_EQ(errors[2], Json::object());
  EXPECT_EQ(count_rows("activities_categorizedactivity"), 0);

  r = post_json("/api/user_def/bulk_c_keywords/",
                Json::array({{{"category", c}, {"word", "w"}},
                             {{"category", c}, {"word", "v"}, {"positive", false}}}));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.json()[0].size(), 1u);
  EXPECT_EQ(r.json()[1], Json::object());
  EXPECT_EQ(count_rows("activities_categorizedkeyword"), 0);
}

TEST_F(UserDefTest, BulkDeleteRemovesTheListedRecordsAndEchoesTheBody) {
  std::int64_t c = category(kTemplatePerspective, "c");
  std::int64_t p1 = pair(c, "a", "1");
  std::int64_t p2 = pair(c, "a", "2");
  std::int64_t p3 = pair(c, "a", "3");
  std::int64_t k1 = keyword(c, "k1");
  std::int64_t k2 = keyword(c, "k2");

  const std::string body = "[" + std::to_string(p3) + ",424242," + std::to_string(p1) + "]";
  Reply r = send("POST", "/api/user_def/delete_c_activity/", body);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, body);
  EXPECT_THAT(ids(get(kPairs).json()), ElementsAre(p2));

  r = post_json("/api/user_def/delete_c_keywords/", Json::array({k2}));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_THAT(ids(get(kKeywords).json()), ElementsAre(k1));
  EXPECT_EQ(post_json("/api/user_def/delete_c_keywords/", Json::array()).body, "[]");
}

TEST_F(UserDefTest, BulkDeleteNeedsAnArrayOfIds) {
  std::int64_t c = category(kTemplatePerspective, "c");
  std::int64_t k = keyword(c, "k");
  for (const Json& body : {Json{{"id", k}}, Json(k), Json::array({k, "abc"})}) {
    SCOPED_TRACE(body.dump());
    Reply r = post_json("/api/user_def/delete_c_keywords/", body);
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.json().contains("non_field_errors")) << r.body;
  }
  EXPECT_EQ(count_rows("activities_categorizedkeyword"), 1);
}

// ---- editors ----

Json item(const Json& index, const Json& id, const std::string& name, bool deleted = false) {
  return {{"index", index},
          {"id", id},
          {"name", name},
          {"color", "#" + name},
          {"delete_flag", deleted}};
}
Json deleted(std::int64_t id) { return {{"id", id}, {"delete_flag", true}}; }

TEST_F(UserDefTest, PerspectiveEditorAnswersRunningPositionsAndStoresTheIndexSent) {
  std::int64_t a = perspective("a", 0);
  std::int64_t b = perspective("b", 1);
  std::int64_t c = perspective("c", 2);
  Reply r = post_json("/api/user_def/perspective_editor/",
                      Json::array({item(5, a, "A"), deleted(b), item(9, c, "C")}));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "[{\"index\":0,\"id\":" + std::to_string(a) +
                        ",\"name\":\"A\",\"color\":\"#A\",\"delete_flag\":false},"
                        "{\"index\":1,\"id\":" +
                        std::to_string(c) +
                        ",\"name\":\"C\",\"color\":\"#C\",\"delete_flag\":false}]");
  EXPECT_EQ(
      query_text("SELECT \"index\" FROM activities_perspective WHERE id = " + std::to_string(a)),
      "5");
  EXPECT_EQ(
      query_text("SELECT \"index\" FROM activities_perspective WHERE id = " + std::to_string(c)),
      "9");
  EXPECT_EQ(get("/api/user_def/Perspective/" + std::to_string(b) + "/").status, 404);
  // Only name, color and index change.
  Json stored = get("/api/user_def/Perspective/" + std::to_string(a) + "/").json();
  EXPECT_EQ(stored["name"], "A");
  EXPECT_EQ(stored["use_def_color"], false);
}

TEST_F(UserDefTest, PerspectiveEditorNewItemKeepsItsIndexButTakesAPosition) {
  std::int64_t y = perspective("y", 0);
  Reply r = post_json("/api/user_def/perspective_editor/",
                      Json::array({item(3, 0, "X"), item(7, y, "Y")}));
  ASSERT_EQ(r.status, 200) << r.body;
  Json answer = r.json();
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0]["index"], 3);
  EXPECT_EQ(answer[1]["index"], 1);
  std::int64_t x = answer[0]["id"].get<std::int64_t>();
  EXPECT_GT(x, y);
  EXPECT_EQ(get("/api/user_def/Perspective/" + std::to_string(x) + "/").body,
            "{\"id\":" + std::to_string(x) +
                ",\"name\":\"X\",\"color\":\"#X\",\"use_def_color\":true,\"index\":3,"
                "\"categorize_model\":null}");
  // A null id is a new record too.
  r = post_json("/api/user_def/perspective_editor/", Json::array({item(0, nullptr, "Z")}));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_GT(r.json()[0]["id"].get<std::int64_t>(), x);
}

TEST_F(UserDefTest, EditorWithEveryItemDeletedAnswersAnEmptyArray) {
  std::int64_t a = perspective("a");
  std::int64_t b = perspective("b");
  std::int64_t c = category(b, "c");
  pair(c, "app", "title");
  keyword(c, "w");
  Reply r = post_json(
      "/api/user_def/perspective_editor/",
      Json::array({deleted(a), deleted(b), deleted(4242), {{"id", 0}, {"delete_flag", true}}}));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "[]");
  EXPECT_THAT(ids(get(kPerspectives).json()), ElementsAre(kTemplatePerspective));
  EXPECT_EQ(count_rows("activities_category"), 0);
  EXPECT_EQ(rows_of_category(c), 0);
}

TEST_F(UserDefTest, FailingEditorRequestsChangeNothing) {
  std::int64_t a = perspective("a", 0);
  std::int64_t b = perspective("b", 1);
  std::int64_t c = category(a, "c", 0);
  std::int64_t d = category(a, "d", 1);
  pair(d, "app", "title");
  keyword(d, "w");
  const std::string before = snapshot();
  Json no_name = item(1, b, "B");
  no_name.erase("name");
  Json no_flag = item(1, b, "B");
  no_flag.erase("delete_flag");
  Json new_without_perspective = item(2, 0, "N");
  const std::vector<std::pair<std::string, Json>> cases = {
      {"perspective_editor", Json::array({item(0, a, "A2"), deleted(b), item(1, 4242, "M")})},
      {"perspective_editor", Json::array({deleted(b), item(0, 0, "new"), no_name})},
      {"perspective_editor", Json::array({item(0, a, "A2"), no_flag})},
      {"perspective_editor", Json::array({item(0, a, "A2"), {{"delete_flag", true}}})},
      {"category_editor", Json::array({deleted(d),
                                       {{"index", 0},
                                        {"id", 0},
                                        {"perspective", 4242},
                                        {"name", "n"},
                                        {"color", "#n"},
                                        {"delete_flag", false}}})},
      {"category_editor", Json::array({deleted(d), new_without_perspective})},
      {"category_editor", Json::array({{{"index", 0},
                                        {"id", c},
                                        {"perspective", a},
                                        {"name", "c2"},
                                        {"color", "#c"},
                                        {"delete_flag", false}},
                                       {{"index", 1},
                                        {"id", 4242},
                                        {"perspective", a},
                                        {"name", "x"},
                                        {"color", "#x"},
                                        {"delete_flag", false}}})},
  };
  for (const auto& [editor, body] : cases) {
    SCOPED_TRACE(editor + " " + body.dump());
    Reply r = post_json("/api/user_def/" + editor + "/", body);
    EXPECT_EQ(r.status, 500) << r.body;
    EXPECT_FALSE(r.is_json());
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(UserDefTest, CategoryEditorCreatesUpdatesAndDeletesWithinItsPerspective) {
  std::int64_t p = perspective("p");
  std::int64_t other = perspective("other");
  std::int64_t a = category(p, "a", 0);
  std::int64_t gone = category(p, "gone", 1);
  pair(gone, "app", "title");
  keyword(gone, "w");
  eval_pair(gone);
  Reply r = post_json("/api/user_def/category_editor/",
                      Json::array({{{"index", 1},
                                    {"id", 0},
                                    {"perspective", p},
                                    {"name", "new"},
                                    {"color", "#n"},
                                    {"delete_flag", false}},
                                   {{"id", gone}, {"delete_flag", true}},
                                   // An update keeps the category in its perspective.
                                   {{"index", 4},
                                    {"id", a},
                                    {"perspective", other},
                                    {"name", "A"},
                                    {"color", "#A"},
                                    {"delete_flag", false}}}));
  ASSERT_EQ(r.status, 200) << r.body;
  Json answer = r.json();
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_THAT(members(answer[0]),
              ElementsAre("index", "id", "perspective", "name", "color", "delete_flag"));
  std::int64_t created_id = answer[0]["id"].get<std::int64_t>();
  EXPECT_EQ(answer[0]["index"], 1);
  EXPECT_EQ(answer[1], Json({{"index", 1},
                             {"id", a},
                             {"perspective", other},
                             {"name", "A"},
                             {"color", "#A"},
                             {"delete_flag", false}}));

  EXPECT_EQ(rows_of_category(gone), 0);
  Json cats = get("/api/user_def/_Category/?p_id=" + std::to_string(p)).json();
  EXPECT_THAT(ids(cats), ElementsAre(created_id, a));
  EXPECT_EQ(cats[1],
            Json({{"id", a}, {"perspective", p}, {"name", "A"}, {"color", "#A"}, {"index", 4}}));
  EXPECT_EQ(get("/api/user_def/_Category/?p_id=" + std::to_string(other)).body, "[]");
}

TEST_F(UserDefTest, EditorsRefuseABodyThatIsNotAnArray) {
  const std::string before = snapshot();
  for (const char* editor : {"perspective_editor", "category_editor"}) {
    Reply r = post_json(std::string("/api/user_def/") + editor + "/", item(0, 0, "x"));
    EXPECT_EQ(r.status, 400) << editor;
    EXPECT_TRUE(r.json().contains("non_field_errors")) << r.body;
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(UserDefTest, FixedPathsWinOverTheRecordRoutesAndTheRootListsTheCollections) {
  EXPECT_EQ(get("/api/user_def/bulk_c_activity/").status, 405);
  EXPECT_EQ(get("/api/user_def/perspective_editor/").status, 405);
  Json root = get("/api/").json();
  for (const char* key : {"user_def/Perspective", "user_def/Category",
                          "user_def/CategorizedActivity", "user_def/CategorizedKeyword"}) {
    ASSERT_TRUE(root.contains(key)) << key;
    std::string path = root[key].get<std::string>().substr(url("").size());
    EXPECT_EQ(get(path).status, 200) << path;
  }
}

}  // namespace
}  // namespace vk::testing
