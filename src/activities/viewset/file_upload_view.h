// FileUploadView: the activity file import.
//
// GET /api/Activity/file_upload/: every import's history record, ascending id,
//   in the read shape.                                                    200
// POST /api/Activity/file_upload/[?table=audio]: validates the upload form
//   (400, nothing stored), stores the file in the media folder and its history
//   record as sent, imports the rows (audio activity records when `table` is
//   exactly "audio", window activity records otherwise), sets the record's
//   status to "imported (skip N rows)", deletes the stored copy and answers
//   the record as it was before the import.                                201
//   An unreadable row fails the request (500): the rows before it stay, and
//   so do the stored copy and the status sent.
#pragma once

#include "rest/endpoint.h"

namespace vk::activities {

class FileUploadView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
  rest::Response post(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities
