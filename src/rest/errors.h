// The failures an endpoint raises where they occur, and the one place that
// turns them (and the system's own refusals, common/errors.h) into answers.
// Any other exception becomes the 500 page.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/json.h"
#include "rest/http.h"

namespace vk::rest {

// A failure answered with a JSON body.
class HttpError : public std::runtime_error {
 public:
  HttpError(int status, Json body, const std::string& reason);
  int status() const { return status_; }
  const Json& body() const { return body_; }

 private:
  int status_;
  Json body_;
};

// 400 with member errors {"member": ["message", ...]} or, for a list body,
// one such object per element.
class ValidationError : public HttpError {
 public:
  explicit ValidationError(Json detail);
  // Errors that concern no single member: {"non_field_errors": [message]}.
  static ValidationError non_field(const std::string& message);
};

class NotFound : public HttpError {
 public:
  explicit NotFound(const std::string& detail = "見つかりませんでした。");
};

class MethodNotAllowed : public HttpError {
 public:
  explicit MethodNotAllowed(const std::string& method);
};

// A request body that does not parse.
class ParseError : public HttpError {
 public:
  explicit ParseError(const std::string& reason);
};

class UnsupportedMediaType : public HttpError {
 public:
  explicit UnsupportedMediaType(const std::string& media_type);
};

// A body beyond the size the request's endpoint accepts (413); `limit` is the
// size allowed, as the user reads it ("16 MiB").
class PayloadTooLarge : public HttpError {
 public:
  explicit PayloadTooLarge(const std::string& limit);
};

class PermissionDenied : public HttpError {
 public:
  explicit PermissionDenied(const std::string& detail = "この操作を実行する権限がありません。");
};

// Answers {"detail": message}.
Json detail(const std::string& message);

// The answer to a failure that has one: an HttpError's status and body, 400
// {"detail": message} for an InvalidInput. Nothing for any other failure,
// which the frame answers with the 500 page.
std::optional<Response> answer_for(const std::exception& failure);

}  // namespace vk::rest
