// GET /api/ext/work_hours/: the work-hours report of a period, for the
// dashboard's report page and the user's timesheet.
//
// Query parameters: `start`, `end` (required, days "YYYY-MM-DD" of the display
// zone, both included, at most 62 days), `p_id` (a perspective for the top
// categories; absent, empty or 0 for none), `show_policy` (the audio policy, 0
// when absent), `top` (categories per day, 1 to 10, default 3), `format`
// ("csv" for the CSV download; JSON otherwise).
//
// JSON: {"start", "end", "days": [{"date", "weekday", "first_start",
// "last_end", "working_seconds", "pause_seconds", "pauses", "categories":
// [{"name", "color", "seconds"}]}], "totals": {"working_seconds",
// "pause_seconds", "pauses", "days_worked", "categories"}} with date-times in
// ISO 8601 of the display zone (null on a day without work).
// CSV: UTF-8 with a byte-order mark (so that spreadsheet programs read the
// Japanese headings), one row per day and a totals row, times "HH:MM" and
// durations "H:MM", as an attachment.
// Bad parameters answer 400 with {"detail": ...}; an unknown perspective 500.
#pragma once

#include "rest/endpoint.h"

namespace vk::activities {

class WorkHoursView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities
