// An append-only JSON writer for answers built straight from database rows:
// compact, UTF-8 written as it is, members in the order written.
// Not thread-safe; one writer per answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk::rest {

class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // The member name of the next value inside an object.
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(std::int64_t number);
  JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
  // Always with a decimal point or an exponent (0.0, 12.5, 1e+16).
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);
  JsonWriter& null();
  // A value that is already JSON text.
  JsonWriter& raw(std::string_view json);

  std::string take() { return std::move(out_); }
  const std::string& str() const { return out_; }
  // Forgets the text written so far (once it has been sent), keeping the
  // place in the open containers and the buffer: a long answer can go out in
  // pieces and still read as one.
  void clear_text() { out_.clear(); }
  void reserve(size_t n) { out_.reserve(n); }

 private:
  void before_value();
  std::string out_;
  std::vector<bool> first_;  // per open container: nothing written yet
  bool after_key_ = false;
};

// Appends `text` as a JSON string literal. Each byte that is not part of
// valid UTF-8 (see common/text.h) becomes U+FFFD.
void append_json_string(std::string& out, std::string_view text);

// The shortest text that reads back as `number`, with ".0" for whole values.
void append_json_double(std::string& out, double number);

}  // namespace vk::rest
