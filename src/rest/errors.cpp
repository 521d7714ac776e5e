#include "rest/errors.h"

#include "common/errors.h"
#include "common/text.h"

namespace vk::rest {
namespace {

// A refusal quotes at most this many characters of what it refuses, so that
// an answer never grows with the input that caused it.
constexpr std::size_t kMaxQuotedChars = 200;

std::string clipped(std::string_view s) {
  std::string_view head = text::first_chars(s, kMaxQuotedChars);
  return head.size() == s.size() ? std::string(s) : std::string(head) + "…";
}

}  // namespace

Json detail(const std::string& message) {
  Json j = Json::object();
  j["detail"] = message;
  return j;
}

HttpError::HttpError(int status, Json body, const std::string& reason)
    : std::runtime_error(reason), status_(status), body_(std::move(body)) {}

ValidationError::ValidationError(Json d) : HttpError(400, std::move(d), "Bad Request") {}

ValidationError ValidationError::non_field(const std::string& message) {
  Json j = Json::object();
  j["non_field_errors"] = Json::array({message});
  return ValidationError(std::move(j));
}

NotFound::NotFound(const std::string& d) : HttpError(404, detail(d), "Not Found") {}

MethodNotAllowed::MethodNotAllowed(const std::string& method)
    : HttpError(405, detail("メソッド \"" + clipped(method) + "\" は許されていません。"),
                "Method Not Allowed") {}

ParseError::ParseError(const std::string& reason)
    : HttpError(400, detail("JSON parse error - " + clipped(reason)), "Bad Request") {}

UnsupportedMediaType::UnsupportedMediaType(const std::string& media_type)
    : HttpError(415,
                detail("リクエストのメディアタイプ \"" + clipped(media_type) +
                       "\" はサポートされていません。"),
                "Unsupported Media Type") {}

PayloadTooLarge::PayloadTooLarge(const std::string& limit)
    : HttpError(413, detail("リクエストの本文が大きすぎます（" + limit + " まで）。"),
                "Payload Too Large") {}

PermissionDenied::PermissionDenied(const std::string& d) : HttpError(403, detail(d), "Forbidden") {}

std::optional<Response> answer_for(const std::exception& failure) {
  if (const auto* e = dynamic_cast<const HttpError*>(&failure)) {
    return Response::json(e->status(), e->body());
  }
  if (const auto* e = dynamic_cast<const InvalidInput*>(&failure)) {
    return Response::json(400, detail(e->what()));
  }
  return std::nullopt;
}

}  // namespace vk::rest
