// The text encoding shared by the stored pieces of a predictor: a first line
// "<tag> <version>", then lines of values. Readers refuse a file of another
// tag or version, and any line that does not parse, with FormatError naming
// the file kind: a stale or foreign file fails loudly instead of predicting
// nonsense.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vk::ai {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Appends "<tag> <version>\n".
void write_header(std::string& out, std::string_view tag, int version);
// Appends `v` so that reading it back gives the same double.
void append_double(std::string& out, double v);

class LineReader {
 public:
  // `what` names the file in messages ("vectorizer.dat").
  LineReader(std::string_view data, std::string what) : data_(data), what_(std::move(what)) {}

  // Reads the first line; throws unless it is exactly "<tag> <version>".
  void expect_header(std::string_view tag, int version);
  // The next line without its line break; throws at the end of the data.
  std::string_view line();
  // Throws unless every line has been read.
  void expect_end() const;

  std::int64_t parse_int(std::string_view text) const;
  double parse_double(std::string_view text) const;
  [[noreturn]] void fail(const std::string& reason) const;

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
  std::string what_;
};

}  // namespace vk::ai
