#include "ai/stored_format.h"

#include <charconv>
#include <cmath>

namespace vk::ai {

void write_header(std::string& out, std::string_view tag, int version) {
  out.append(tag);
  out += ' ';
  out += std::to_string(version);
  out += '\n';
}

void append_double(std::string& out, double v) {
  char buf[32];
  // Shortest text that reads back to the same value.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void LineReader::expect_header(std::string_view tag, int version) {
  std::string expected = std::string(tag) + " " + std::to_string(version);
  if (data_.empty()) fail("the file is empty");
  std::string_view first = line();
  if (first != expected) {
    fail("unknown format '" + std::string(first.substr(0, 40)) + "' (expected '" + expected + "')");
  }
}

std::string_view LineReader::line() {
  if (pos_ >= data_.size()) fail("the file ends too early");
  std::size_t end = data_.find('\n', pos_);
  if (end == std::string_view::npos) fail("the last line has no line break");
  std::string_view l = data_.substr(pos_, end - pos_);
  pos_ = end + 1;
  return l;
}

void LineReader::expect_end() const {
  if (pos_ != data_.size()) fail("unexpected data after the end");
}

std::int64_t LineReader::parse_int(std::string_view text) const {
  std::int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    fail("'" + std::string(text.substr(0, 40)) + "' is not an integer");
  }
  return v;
}

double LineReader::parse_double(std::string_view text) const {
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) {
    fail("'" + std::string(text.substr(0, 40)) + "' is not a finite number");
  }
  return v;
}

void LineReader::fail(const std::string& reason) const { throw FormatError(what_ + ": " + reason); }

}  // namespace vk::ai
