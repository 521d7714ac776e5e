#include "rest/pagination.h"

#include <algorithm>
#include <charconv>

#include "rest/errors.h"
#include "rest/json_writer.h"
#include "rest/url.h"

namespace vk::rest {
namespace {

std::optional<std::int64_t> whole(const std::string& s) {
  std::int64_t v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (b != e && *b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  if (b == e || r.ec != std::errc() || r.ptr != e) return std::nullopt;
  return v;
}

// This request's URL with `page` set to `number`, or removed when nothing.
std::string page_url(const RequestContext& ctx, std::optional<std::int64_t> number) {
  Pairs params;
  for (const auto& p : parse_query(ctx.request().query_string)) {
    if (p.first != "page") params.push_back(p);
  }
  if (number) params.emplace_back("page", std::to_string(*number));
  std::stable_sort(params.begin(), params.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string url = ctx.absolute_uri(ctx.request().raw_path);
  if (!params.empty()) url += "?" + encode_query(params);
  return url;
}

}  // namespace

PageWindow StandardResultsSetPagination::paginate(const RequestContext& ctx, std::int64_t count) {
  PageWindow w;
  w.count = count;
  w.limit = kPageSize;
  if (auto size = ctx.query("page_size")) {
    if (auto n = whole(*size); n && *n > 0) w.limit = std::min(*n, kMaxPageSize);
  }
  w.final = std::max<std::int64_t>(1, (count + w.limit - 1) / w.limit);
  std::string page = ctx.query("page").value_or("1");
  if (page == "last") {
    w.number = w.final;
  } else {
    auto n = whole(page);
    if (!n || *n < 1 || *n > w.final) throw NotFound("不正なページです。");
    w.number = *n;
  }
  w.offset = (w.number - 1) * w.limit;
  return w;
}

Response StandardResultsSetPagination::respond(const RequestContext& ctx, const PageWindow& page,
                                               const std::string& results_json) {
  JsonWriter w;
  w.reserve(results_json.size() + 256);
  w.begin_object();
  w.key("current").value(page.number);
  w.key("count").value(page.count);
  w.key("final").value(page.final);
  w.key("next");
  if (page.number < page.final) {
    w.value(page_url(ctx, page.number + 1));
  } else {
    w.null();
  }
  w.key("previous");
  if (page.number > 1) {
    w.value(page_url(ctx, page.number == 2 ? std::nullopt : std::optional(page.number - 1)));
  } else {
    w.null();
  }
  w.key("results").raw(results_json);
  w.end_object();
  return Response::json_text(200, w.take());
}

}  // namespace vk::rest
