// Builds multipart/form-data bodies for the upload endpoints' tests.
//
//   auto form = MultipartForm().field("fileName", "a.csv").file("contents", "a.csv", csv);
//   send("POST", "/api/Activity/file_upload/", form.body(), form.content_type());
#pragma once

#include <string>

namespace vk::testing {

class MultipartForm {
 public:
  MultipartForm& field(const std::string& name, const std::string& value) {
    body_ += "--" + boundary() + "\r\nContent-Disposition: form-data; name=\"" + name +
             "\"\r\n\r\n" + value + "\r\n";
    return *this;
  }
  MultipartForm& file(const std::string& name, const std::string& filename,
                      const std::string& content) {
    body_ += "--" + boundary() + "\r\nContent-Disposition: form-data; name=\"" + name +
             "\"; filename=\"" + filename + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
             content + "\r\n";
    return *this;
  }
  std::string body() const { return body_ + "--" + boundary() + "--\r\n"; }
  std::string content_type() const { return "multipart/form-data; boundary=" + boundary(); }

 private:
  static std::string boundary() { return "----vk-form-7MA4YWxkTrZu0gW"; }
  std::string body_;
};

}  // namespace vk::testing
