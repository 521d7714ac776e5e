// A multipart/form-data body taken apart as it arrives, piece by piece, so
// that a part of any size passes through without being held.
//
// The parts' heads are held (each at most kMaxPartHeadBytes); their contents
// go to the consumer as they come. Only the form of RFC 7578 is read: parts
// delimited by "--" and the boundary, each with a Content-Disposition of
// form-data naming its field (and a file name for a file part).
//
// Thread rule: one thread at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vk::http {

struct PartHead {
  std::string name;
  std::string filename;      // empty for a plain field
  std::string content_type;  // empty when not given
  bool has_filename = false;
};

// The boundary named by a Content-Type of multipart/form-data, or nothing
// when `content_type` is no such type or names no usable boundary.
std::optional<std::string> multipart_boundary(std::string_view content_type);

class MultipartParser {
 public:
  // A part's head is refused beyond this size.
  static constexpr std::size_t kMaxPartHeadBytes = 16 * 1024;

  // Called at the start of each part; false stops the parsing.
  using PartStart = std::function<bool(const PartHead&)>;
  // Called with the bytes of the current part as they come; false stops.
  using PartBytes = std::function<bool(std::string_view)>;

  MultipartParser(std::string boundary, PartStart on_part, PartBytes on_bytes);

  // Takes the next bytes of the body. False once the body is malformed or a
  // consumer stopped; every later call is false as well.
  bool feed(std::string_view bytes);
  // True when the closing delimiter was read (whatever follows it is
  // ignored, as the epilogue).
  bool done() const { return state_ == State::kDone; }
  bool failed() const { return state_ == State::kFailed; }

 private:
  enum class State { kPreamble, kAfterDelimiter, kHead, kContent, kDone, kFailed };
  bool step();
  bool fail();
  bool start_part(std::string_view head);

  std::string delimiter_;  // "\r\n--" + boundary
  PartStart on_part_;
  PartBytes on_bytes_;
  State state_ = State::kPreamble;
  // Bytes received and not yet passed on or consumed.
  std::string pending_;
};

}  // namespace vk::http
