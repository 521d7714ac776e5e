#include "activities/serializers/upload_form.h"

#include "common/text.h"
#include "rest/errors.h"
#include "rest/request_context.h"

namespace vk::activities {

namespace messages {
std::string file_name_too_long(std::size_t max, std::size_t length) {
  return "ファイル名は最大" + std::to_string(max) + "文字にしてください(" + std::to_string(length) +
         "文字でした)。";
}
}  // namespace messages

UploadForm validate_upload_form(rest::RequestContext& ctx, const rest::RecordSerializer& members,
                                const std::string& file_member, std::size_t max_name,
                                const std::vector<std::string>& member_order, bool partial) {
  UploadForm form;
  const Json& data = ctx.data();
  Json errors = members.check(data, partial, std::nullopt, ctx.db(), &form.values);

  std::string file_error;
  for (const auto& f : ctx.request().files) {
    if (f.field == file_member) form.file = &f;  // the last part of that name wins
  }
  if (!form.file) {
    if (data.is_object() && data.contains(file_member)) {
      file_error = messages::kNotAFile;
    } else if (!partial) {
      file_error = messages::kNoFile;
    }
  } else if (form.file->size() == 0) {
    file_error = messages::kEmptyFile;
  } else if (std::size_t n = text::count_chars(form.file->filename); n > max_name) {
    file_error = messages::file_name_too_long(max_name, n);
  }
  if (!file_error.empty()) errors[file_member] = Json::array({file_error});
  if (errors.empty()) return form;

  Json ordered = Json::object();
  for (const auto& name : member_order) {
    if (errors.contains(name)) ordered[name] = errors[name];
  }
  for (const auto& [name, messages] : errors.items()) {
    if (!ordered.contains(name)) ordered[name] = messages;
  }
  throw rest::ValidationError(std::move(ordered));
}

}  // namespace vk::activities
