// KeywordCandidateView: GET /api/user_def/candidate_words/?category_id=&max_num=
// answers [{"word", "count"}, ...], the keyword candidates of the category
// (at most max_num, 50 when absent; none when max_num is zero or negative).
// A missing or non-integer category_id, an id that names no category and a
// non-integer max_num fail with 500.
#pragma once

#include "rest/endpoint.h"

namespace vk::ai {

class KeywordCandidateView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::ai
