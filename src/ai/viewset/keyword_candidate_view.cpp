#include "ai/viewset/keyword_candidate_view.h"

#include <stdexcept>

#include "ai/viewset/query_int.h"
#include "ai/word_recomender.h"
#include "common/sqlite.h"

namespace vk::ai {

namespace {

// KeywordCandidateSerializer: {"word", "count"}.
Json candidate_json(const WordCount& wc) {
  Json j = Json::object();
  j["word"] = wc.word;
  j["count"] = wc.count;
  return j;
}

CategoryWords load_category(db::Connection& db, std::int64_t id) {
  auto exists = db.prepare("SELECT 1 FROM \"activities_category\" WHERE \"id\" = ?1");
  exists.bind(1, id);
  if (!exists.step()) throw std::runtime_error("no category " + std::to_string(id));
  CategoryWords c;
  auto pairs = db.prepare(
      "SELECT \"app\", \"title\" FROM \"activities_categorizedactivity\""
      " WHERE \"category_id\" = ?1 ORDER BY \"id\"");
  pairs.bind(1, id);
  while (pairs.step()) c.activities.push_back({pairs.get_text(0), pairs.get_text(1)});
  auto words = db.prepare(
      "SELECT \"word\" FROM \"activities_categorizedkeyword\" WHERE \"category_id\" = ?1"
      " ORDER BY \"id\"");
  words.bind(1, id);
  while (words.step()) c.key_words.push_back(words.get_text(0));
  return c;
}

}  // namespace

rest::Response KeywordCandidateView::get(rest::RequestContext& ctx) {
  auto category_id = optional_int_query(ctx, "category_id");
  if (!category_id) throw std::runtime_error("query parameter 'category_id' is missing");
  const std::int64_t max_num = optional_int_query(ctx, "max_num").value_or(50);
  auto tokenizer = shared_tokenizer();
  WordRecomender recomender(*tokenizer, load_category(ctx.db(), *category_id));
  Json list = Json::array();
  for (const WordCount& wc : recomender.createRecomendations(max_num)) {
    list.push_back(candidate_json(wc));
  }
  return rest::Response::json(200, list);
}

}  // namespace vk::ai
