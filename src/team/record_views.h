// The record endpoints of the collecting server, each over the rows of the
// user who is logged in (UserRows):
//
//   api/Activity/                        GET (all, ascending id), POST (one)
//   api/Activity/<id>/                   GET, PUT, PATCH, DELETE
//   api/Activity/bulk/                   POST one record or a list
//   api/AudioActivity/CreateActivity/    POST one record or a list (the same
//   api/AudioActivity/CreateActivity/bulk/  handler), completed with the window
//                                        used longest during the stretch
//   api/Activity/DaemonSettings/<pk>/    GET the audio settings (?file=audio),
//                                        PUT/PATCH to change them
//
// The JSON shapes, input rules and answers are those of the desktop program's
// endpoints of the same paths; uniqueness (start times) holds per user.
// Records are stored and changed through `writer`, the user's activity writer,
// which applies the server's privacy rules.
#pragma once

#include "activities/storage/activity_writer.h"
#include "rest/http.h"
#include "rest/request_context.h"
#include "team/user_rows.h"

namespace vk::team {

rest::Response list_activities(rest::RequestContext& ctx, UserRows& rows);
rest::Response create_activity(rest::RequestContext& ctx, UserRows& rows,
                               activities::ActivityWriter& writer);
rest::Response bulk_create_activities(rest::RequestContext& ctx, UserRows& rows,
                                      activities::ActivityWriter& writer);
// `method` is GET, PUT, PATCH or DELETE; `id` the path segment as sent.
rest::Response activity_by_id(rest::RequestContext& ctx, UserRows& rows,
                              activities::ActivityWriter& writer, const std::string& id);
rest::Response create_audio_activities(rest::RequestContext& ctx, UserRows& rows,
                                       activities::ActivityWriter& writer);
rest::Response daemon_settings(rest::RequestContext& ctx, UserRows& rows);

}  // namespace vk::team
