// Page-number paging of a list answer (StandardResultsSetPagination).
//
// Query parameters: `page` (a number from 1, default 1, or "last") and
// `page_size` (default 20, at most 1000; anything but a positive whole number
// counts as absent). The answer: {"current", "count", "final", "next",
// "previous", "results"}, where next and previous are absolute URLs of this
// request with `page` set (removed for the first page).
#pragma once

#include <cstdint>
#include <string>

#include "rest/http.h"
#include "rest/request_context.h"

namespace vk::rest {

struct PageWindow {
  std::int64_t number = 1;  // 1-based
  std::int64_t final = 1;   // the number of pages
  std::int64_t count = 0;   // items on all pages
  std::int64_t offset = 0;  // of the page's first item
  std::int64_t limit = 0;   // items on a full page
};

class StandardResultsSetPagination {
 public:
  static constexpr std::int64_t kPageSize = 20;
  static constexpr std::int64_t kMaxPageSize = 1000;

  // The requested page of `count` items; NotFound for a page outside them.
  static PageWindow paginate(const RequestContext& ctx, std::int64_t count);
  // The envelope around `results_json`, a JSON array text of the page's items.
  static Response respond(const RequestContext& ctx, const PageWindow& page,
                          const std::string& results_json);
};

}  // namespace vk::rest
