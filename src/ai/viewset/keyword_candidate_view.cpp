#include "ai/viewset/keyword_candidate_view.h"

#include <stdexcept>

#include "activities/storage/tables.h"
#include "ai/word_recomender.h"
#include "common/sqlite.h"
#include "rest/query_params.h"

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
  auto exists = db.prepare("SELECT 1 FROM " + db::quote_ident(activities::kCategoryTable) +
                           " WHERE \"id\" = ?1");
  exists.bind(1, id);
  if (!exists.step()) throw std::runtime_error("no category " + std::to_string(id));
  CategoryWords c;
  auto pairs = db.prepare("SELECT \"app\", \"title\" FROM " +
                          db::quote_ident(activities::kCategorizedActivityTable) +
                          " WHERE \"category_id\" = ?1 ORDER BY \"id\"");
  pairs.bind(1, id);
  while (pairs.step()) c.activities.push_back({pairs.get_text(0), pairs.get_text(1)});
  auto words =
      db.prepare("SELECT \"word\" FROM " + db::quote_ident(activities::kCategorizedKeyWordTable) +
                 " WHERE \"category_id\" = ?1"
                 " ORDER BY \"id\"");
  words.bind(1, id);
  while (words.step()) c.key_words.push_back(words.get_text(0));
  return c;
}

}  // namespace

rest::Response KeywordCandidateView::get(rest::RequestContext& ctx) {
  const std::int64_t category_id = rest::required_integer_param(ctx, "category_id");
  const std::int64_t max_num = rest::integer_param(ctx, "max_num", 50);
  auto tokenizer = shared_tokenizer();
  WordRecomender recomender(*tokenizer, load_category(ctx.db(), category_id));
  Json list = Json::array();
  for (const WordCount& wc : recomender.createRecomendations(max_num)) {
    list.push_back(candidate_json(wc));
  }
  return rest::Response::json(200, list);
}

}  // namespace vk::ai
