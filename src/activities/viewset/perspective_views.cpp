#include "activities/viewset/perspective_views.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "activities/serializers/nested_perspective_serializer.h"
#include "activities/user_def_records.h"
#include "common/sqlite.h"
#include "rest/errors.h"
#include "rest/json_writer.h"
#include "rest/record_serializer.h"

namespace vk::activities {
namespace {

// A decimal integer with an optional sign and blanks around it.
std::optional<std::int64_t> parse_integer(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

rest::Response NestedPerspectiveView::get(rest::RequestContext& ctx) {
  const std::string pk = ctx.path_param("pk");
  std::int64_t id = 0;
  auto r = std::from_chars(pk.data(), pk.data() + pk.size(), id);
  if (pk.empty() || r.ec != std::errc() || r.ptr != pk.data() + pk.size()) throw rest::NotFound();
  auto json = NestedPerspectiveSerializer::to_json(ctx.db(), id);
  if (!json) throw rest::NotFound();
  return rest::Response::json_text(200, std::move(*json));
}

rest::Response CategoryListView::get(rest::RequestContext& ctx) {
  const auto text = ctx.query("p_id");
  if (!text) throw std::runtime_error("p_id is required");
  const auto p_id = parse_integer(*text);
  if (!p_id) throw std::runtime_error("p_id is not an integer: " + *text);

  const rest::RecordSerializer serializer(category_kind());
  auto st = ctx.db().prepare("SELECT " + serializer.select_list() + " FROM " +
                             db::quote_ident(kCategoryTable) +
                             " WHERE \"perspective_id\" = ? ORDER BY " + kByIndexOrder);
  st.bind(1, *p_id);
  rest::JsonWriter w;
  w.begin_array();
  while (st.step()) serializer.write(w, st);
  w.end_array();
  return rest::Response::json_text(200, w.take());
}

}  // namespace vk::activities
