// The JSON shapes of the activity file import's history (FileUpdateHistory).
//
// FileUpdateHistoryWriteSerializer: the upload form and its answer, members
//   fileName, uploadTime, contents, startTime, endTime, dataCount, status.
//   In: a multipart form, `contents` being the file (not empty, its name at
//   most 100 characters); all seven required; texts not blank and within 128
//   characters; date-times as record members; dataCount a whole number.
//   Out: date-times in the record form; `contents` the absolute URL of the
//   stored copy.
// FileUpdateHistoryReadSerializer: the history list, the same seven members
//   with uploadTime, startTime and endTime in the display form ("" when
//   absent). Neither shape has an id.
#pragma once

#include <cstdint>
#include <string>

#include "activities/serializers/upload_form.h"
#include "activities/storage/tables.h"
#include "rest/record_kind.h"

namespace vk::db {
class Connection;
}
namespace vk::rest {
class RequestContext;
}

namespace vk::activities {

// The form members other than the file, as stored.
const rest::RecordKind& file_update_history_kind();

class FileUpdateHistoryWriteSerializer {
 public:
  // Raises rest::ValidationError.
  static UploadForm validate(rest::RequestContext& ctx);
  // Stores the record with the stored name of its copy; answers its id.
  static std::int64_t insert(db::Connection& db, const UploadForm& form,
                             const std::string& stored_name);
  // The stored record `id` in the write shape.
  static std::string to_json(rest::RequestContext& ctx, std::int64_t id);
};

class FileUpdateHistoryReadSerializer {
 public:
  // Every record, ascending id, as a JSON array.
  static std::string list_json(rest::RequestContext& ctx);
};

}  // namespace vk::activities
