// The privacy rules applied to records as they enter the database: record
// posts, bulk posts, audio records, activity file imports and table copies
// all pass their window texts through these before a row is written.
//
// Each screens the texts in place with privacy::screen(); members that are
// missing or not texts are left for the record's validation to refuse.
#pragma once

#include <string>

#include "common/json.h"
#include "common/paths.h"
#include "privacy/rule_set.h"

namespace vk::activities {

// The rules that records entering the database of `paths` pass.
std::shared_ptr<const privacy::RuleSet> entry_rules(const AppPaths& paths);

// An activity record body (app, title and the input counters). An omitted
// window becomes a blank period of the same times, its counters zero.
void screen_activity_body(const privacy::RuleSet& rules, Json& record);
// The window labels of an audio record body (start_, longest_ and another_
// app/title pairs).
void screen_audio_body(const privacy::RuleSet& rules, Json& record);

// The same for the texts of one activity row; answers the outcome, on which
// the caller clears the counters of an omitted window.
privacy::Outcome screen_activity_texts(const privacy::RuleSet& rules, std::string& app,
                                       std::string& title);

}  // namespace vk::activities
