// The privacy rule endpoints, under /api/ext/privacy/:
//
//   GET    rules/        the rules, in matching order
//   POST   rules/        add a rule (201, the stored rule with its id)
//   GET    rules/<pk>/   one rule
//   PUT    rules/<pk>/   replace, PATCH change the members sent (200)
//   DELETE rules/<pk>/   remove (204)
//   POST   test/         what a rule covers among the records of the last
//                        "days" days (default 7)
//   POST   preview/      what a rule covers in the whole history
//   POST   apply/        applies a rule to the whole history, then compacts
//                        the database file; runs alone
//
// test/, preview/ and apply/ take a rule object (as for rules/) or {"id": n}
// for a stored one, and answer the coverage:
//   {"activity_records", "activity_seconds", "audio_records", "audio_seconds",
//    "windows": [{"app", "title", "new_app", "new_title", "records",
//                 "seconds"}, ...]}   (at most 50 windows, most time first)
// A rule that cannot be used answers 400 {"detail": message}.
#pragma once

#include "rest/endpoint.h"

namespace vk::activities {

class PrivacyRulesView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
  rest::Response post(rest::RequestContext& ctx) override;
  rest::Response put(rest::RequestContext& ctx) override;
  rest::Response patch(rest::RequestContext& ctx) override;
  rest::Response del(rest::RequestContext& ctx) override;
};

class PrivacyTestView : public rest::ApiView {
 protected:
  rest::Response post(rest::RequestContext& ctx) override;
};

class PrivacyPreviewView : public rest::ApiView {
 protected:
  rest::Response post(rest::RequestContext& ctx) override;
};

class PrivacyApplyView : public rest::ApiView {
 protected:
  rest::Response post(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities
