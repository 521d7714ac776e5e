#include "activities/viewset/privacy_views.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "activities/modules/privacy_history.h"
#include "common/errors.h"
#include "common/logging.h"
#include "privacy/rule_book.h"
#include "rest/errors.h"
#include "rest/request_context.h"

namespace vk::activities {
namespace {

constexpr std::size_t kShownWindows = 50;
constexpr int kDefaultTestDays = 7;
constexpr int kMaxTestDays = 3660;

privacy::RuleSource& source(rest::RequestContext& ctx) {
  return privacy::rule_source(ctx.paths().privacy_rules());
}

std::int64_t rule_id(rest::RequestContext& ctx) {
  const std::string pk = ctx.path_param("pk");
  std::int64_t id = 0;
  auto r = std::from_chars(pk.data(), pk.data() + pk.size(), id);
  if (pk.empty() || r.ec != std::errc() || r.ptr != pk.data() + pk.size()) throw rest::NotFound();
  return id;
}

std::vector<privacy::PrivacyRule>::iterator find_rule(privacy::RuleBook& book, std::int64_t id) {
  auto it = std::find_if(book.rules.begin(), book.rules.end(),
                         [id](const privacy::PrivacyRule& r) { return r.id == id; });
  if (it == book.rules.end()) throw rest::NotFound("そのルールはありません。");
  return it;
}

// The rule a test, preview or apply names: a stored one by id, or one sent.
privacy::PrivacyRule named_rule(rest::RequestContext& ctx) {
  const Json& body = ctx.data();
  if (!body.is_object()) throw InvalidInput("ルールは JSON オブジェクトで送ってください。");
  if (body.contains("id") && !body.contains("app_pattern") && !body.contains("title_pattern")) {
    if (!body["id"].is_number_integer()) throw InvalidInput("id は整数で指定してください。");
    auto book = source(ctx).book();
    return *find_rule(book, body["id"].get<std::int64_t>());
  }
  return privacy::rule_from_json(body);
}

Json coverage_json(const activities::HistoryCoverage& c) {
  Json windows = Json::array();
  for (const auto& w : c.windows) {
    windows.push_back(Json{{"app", w.app},
                           {"title", w.title},
                           {"new_app", w.new_app},
                           {"new_title", w.new_title},
                           {"records", w.records},
                           {"seconds", w.seconds}});
  }
  return Json{
      {"activity_records", c.activity_records},     {"activity_seconds", c.activity_seconds},
      {"audio_records", c.audio_records},           {"audio_seconds", c.audio_seconds},
      {"too_costly_windows", c.too_costly_windows}, {"windows", std::move(windows)}};
}

}  // namespace

rest::Response PrivacyRulesView::get(rest::RequestContext& ctx) {
  auto book = source(ctx).book();
  if (!ctx.path_param("pk").empty()) {
    return rest::Response::json(200, privacy::to_json(*find_rule(book, rule_id(ctx))));
  }
  Json list = Json::array();
  for (const auto& rule : book.rules) list.push_back(privacy::to_json(rule));
  return rest::Response::json(200, list);
}

rest::Response PrivacyRulesView::post(rest::RequestContext& ctx) {
  if (!ctx.path_param("pk").empty()) throw rest::MethodNotAllowed("POST");
  auto& rules = source(ctx);
  auto book = rules.book();
  privacy::PrivacyRule rule = privacy::rule_from_json(ctx.data());
  rule.id = book.next_id++;
  book.rules.push_back(rule);
  rules.store(book);
  log::server_logger("server.privacy")->info("privacy rule {} added", rule.id);
  return rest::Response::json(201, privacy::to_json(rule));
}

rest::Response PrivacyRulesView::put(rest::RequestContext& ctx) {
  auto& rules = source(ctx);
  auto book = rules.book();
  auto it = find_rule(book, rule_id(ctx));
  privacy::PrivacyRule rule = privacy::rule_from_json(ctx.data());
  rule.id = it->id;
  *it = rule;
  rules.store(book);
  return rest::Response::json(200, privacy::to_json(rule));
}

rest::Response PrivacyRulesView::patch(rest::RequestContext& ctx) {
  auto& rules = source(ctx);
  auto book = rules.book();
  auto it = find_rule(book, rule_id(ctx));
  *it = privacy::rule_from_json(ctx.data(), *it);
  const Json answer = privacy::to_json(*it);
  rules.store(book);
  return rest::Response::json(200, answer);
}

rest::Response PrivacyRulesView::del(rest::RequestContext& ctx) {
  auto& rules = source(ctx);
  auto book = rules.book();
  const std::int64_t id = rule_id(ctx);
  book.rules.erase(find_rule(book, id));
  rules.store(book);
  log::server_logger("server.privacy")->info("privacy rule {} removed", id);
  return rest::Response::no_content();
}

rest::Response PrivacyTestView::post(rest::RequestContext& ctx) {
  const privacy::PrivacyRule rule = named_rule(ctx);
  int days = kDefaultTestDays;
  if (auto it = ctx.data().find("days"); it != ctx.data().end()) {
    if (!it->is_number_integer() || it->get<std::int64_t>() < 1 ||
        it->get<std::int64_t>() > kMaxTestDays) {
      throw InvalidInput("days は 1 から " + std::to_string(kMaxTestDays) +
                         " までの整数で指定してください。");
    }
    days = it->get<int>();
  }
  const Instant since = ctx.clock().now() - std::chrono::days(days);
  auto coverage = activities::cover_history(ctx.db(), rule, since, kShownWindows);
  return rest::Response::json(200, coverage_json(coverage));
}

rest::Response PrivacyPreviewView::post(rest::RequestContext& ctx) {
  const privacy::PrivacyRule rule = named_rule(ctx);
  auto coverage = activities::cover_history(ctx.db(), rule, std::nullopt, kShownWindows);
  return rest::Response::json(200, coverage_json(coverage));
}

rest::Response PrivacyApplyView::post(rest::RequestContext& ctx) {
  const privacy::PrivacyRule rule = named_rule(ctx);
  auto coverage = activities::apply_to_history(ctx.db(), rule);
  activities::compact_database(ctx.db());
  log::server_logger("server.privacy")
      ->info("a privacy rule was applied to {} window and {} audio records",
             coverage.activity_records, coverage.audio_records);
  if (coverage.windows.size() > kShownWindows) coverage.windows.resize(kShownWindows);
  // The answer names what was covered only as it is now stored.
  for (auto& w : coverage.windows) {
    w.app = w.new_app;
    w.title = w.new_title;
  }
  return rest::Response::json(200, coverage_json(coverage));
}

}  // namespace vk::activities
