// Validation of an upload form: members read by the rules of a record kind's
// fields, plus one file part.
//
// The members come from the request's body (a multipart form in practice,
// though a JSON or form-encoded body is read the same way); the file part is
// the uploaded file whose field name is `file_member`. The file must be there
// (unless `partial`), must not be empty, and its name must have at most
// `max_name` characters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rest/http.h"
#include "rest/record_serializer.h"

namespace vk::rest {
class RequestContext;
}

namespace vk::activities {

struct UploadForm {
  rest::RecordValues values;                 // the members' stored values
  const rest::UploadedFile* file = nullptr;  // nothing on a partial form without file
};

// Raises rest::ValidationError with every member's messages, members in
// `member_order` (the file member among them).
UploadForm validate_upload_form(rest::RequestContext& ctx, const rest::RecordSerializer& members,
                                const std::string& file_member, std::size_t max_name,
                                const std::vector<std::string>& member_order, bool partial);

namespace messages {
inline constexpr const char* kNoFile = "ファイルが添付されていません。";
inline constexpr const char* kNotAFile =
    "データはファイルではありません。フォームのエンコーディングタイプを確認してください。";
inline constexpr const char* kEmptyFile = "添付ファイルの中身が空でした。";
std::string file_name_too_long(std::size_t max, std::size_t length);
}  // namespace messages

}  // namespace vk::activities
