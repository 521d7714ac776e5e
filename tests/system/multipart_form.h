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

// The form of an activity file import (POST /api/Activity/file_upload/): the
// file `file_name` holding `csv`, for 2024-05-01 09:00 to 18:00.
inline MultipartForm activity_file_form(const std::string& file_name, const std::string& csv,
                                        const std::string& status = "uploading",
                                        const std::string& data_count = "3") {
  MultipartForm f;
  f.field("fileName", file_name)
      .field("uploadTime", "2024-05-02 10:00:00")
      .file("contents", file_name, csv)
      .field("startTime", "2024-05-01T09:00:00+09:00")
      .field("endTime", "2024-05-01 18:00:00")
      .field("dataCount", data_count)
      .field("status", status);
  return f;
}

}  // namespace vk::testing
