#include "http/multipart_parser.h"

#include <utility>
#include <vector>

#include "common/text.h"

namespace vk::http {
namespace {

constexpr std::string_view kCrlf = "\r\n";
// RFC 2046 allows boundaries of 1 to 70 characters.
constexpr std::size_t kMaxBoundary = 70;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The parameters of a header value after its first item, as in
// `form-data; name="a"; filename="b"`: names in lower case, quoted values
// unquoted. `first` gets the item before the first ';'.
std::vector<std::pair<std::string, std::string>> parameters(std::string_view value,
                                                            std::string& first) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = value.find(';');
  first = text::ascii_lower(std::string(trim(value.substr(0, at))));
  while (at != std::string_view::npos && at < value.size()) {
    ++at;  // past ';'
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    const std::size_t eq = value.find('=', at);
    const std::size_t semi = value.find(';', at);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      at = semi;
      continue;
    }
    std::string name = text::ascii_lower(std::string(trim(value.substr(at, eq - at))));
    std::size_t v = eq + 1;
    while (v < value.size() && (value[v] == ' ' || value[v] == '\t')) ++v;
    std::string text;
    if (v < value.size() && value[v] == '"') {
      ++v;
      while (v < value.size() && value[v] != '"') {
        if (value[v] == '\\' && v + 1 < value.size()) ++v;
        text += value[v++];
      }
      at = value.find(';', v);
    } else {
      const std::size_t end = value.find(';', v);
      text = std::string(trim(value.substr(v, end == std::string_view::npos ? end : end - v)));
      at = end;
    }
    out.emplace_back(std::move(name), std::move(text));
  }
  return out;
}

}  // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
  std::string type;
  const auto params = parameters(content_type, type);
  if (type != "multipart/form-data") return std::nullopt;
  for (const auto& [name, value] : params) {
    if (name != "boundary") continue;
    if (value.empty() || value.size() > kMaxBoundary) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

MultipartParser::MultipartParser(std::string boundary, PartStart on_part, PartBytes on_bytes)
    : delimiter_("\r\n--" + boundary),
      on_part_(std::move(on_part)),
      on_bytes_(std::move(on_bytes)),
      // The first delimiter may open the body without a line break before it.
      pending_(kCrlf) {}

bool MultipartParser::fail() {
  state_ = State::kFailed;
  pending_.clear();
  return false;
}

bool MultipartParser::feed(std::string_view bytes) {
  if (state_ == State::kFailed) return false;
  if (state_ == State::kDone) return true;
  pending_.append(bytes);
  while (step()) {
  }
  return state_ != State::kFailed;
}

// One step of the parsing; false when it needs more bytes or ended.
bool MultipartParser::step() {
  switch (state_) {
    case State::kPreamble: {
      const std::size_t at = pending_.find(delimiter_);
      if (at == std::string::npos) {
        // Keep only what may still begin the delimiter.
        if (pending_.size() >= delimiter_.size()) {
          pending_.erase(0, pending_.size() - (delimiter_.size() - 1));
        }
        return false;
      }
      pending_.erase(0, at + delimiter_.size());
      state_ = State::kAfterDelimiter;
      return true;
    }
    case State::kAfterDelimiter: {
      // Transport padding may follow a delimiter.
      std::size_t skip = 0;
      while (skip < pending_.size() && (pending_[skip] == ' ' || pending_[skip] == '\t')) ++skip;
      if (skip > kMaxBoundary) return fail();
      if (pending_.size() < skip + 2) return false;
      const std::string_view next = std::string_view(pending_).substr(skip, 2);
      if (next == "--") {
        state_ = State::kDone;
        pending_.clear();
        return false;
      }
      if (next != kCrlf) return fail();
      pending_.erase(0, skip + 2);
      state_ = State::kHead;
      return true;
    }
    case State::kHead: {
      std::size_t end = 0, skip = 0;
      if (pending_.rfind(kCrlf, 0) == 0) {
        skip = 2;  // a part without any header line
      } else {
        end = pending_.find("\r\n\r\n");
        if (end == std::string::npos) {
          return pending_.size() > kMaxPartHeadBytes ? fail() : false;
        }
        skip = end + 4;
      }
      if (end > kMaxPartHeadBytes) return fail();
      if (!start_part(std::string_view(pending_).substr(0, end))) return fail();
      pending_.erase(0, skip);
      state_ = State::kContent;
      return true;
    }
    case State::kContent: {
      const std::size_t at = pending_.find(delimiter_);
      if (at == std::string::npos) {
        if (pending_.size() < delimiter_.size()) return false;
        const std::size_t n = pending_.size() - (delimiter_.size() - 1);
        if (!on_bytes_(std::string_view(pending_).substr(0, n))) return fail();
        pending_.erase(0, n);
        return false;
      }
      if (at > 0 && !on_bytes_(std::string_view(pending_).substr(0, at))) return fail();
      pending_.erase(0, at + delimiter_.size());
      state_ = State::kAfterDelimiter;
      return true;
    }
    case State::kDone:
    case State::kFailed:
      return false;
  }
  return false;
}

bool MultipartParser::start_part(std::string_view head) {
  PartHead part;
  bool disposition = false;
  std::optional<std::string> extended_filename;
  while (!head.empty()) {
    const std::size_t eol = head.find(kCrlf);
    const std::string_view line = head.substr(0, eol);
    head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string name = text::ascii_lower(std::string(trim(line.substr(0, colon))));
    const std::string_view value = trim(line.substr(colon + 1));
    if (name == "content-type") {
      part.content_type = std::string(value);
    } else if (name == "content-disposition") {
      std::string type;
      const auto params = parameters(value, type);
      if (type != "form-data") return false;
      disposition = true;
      for (const auto& [key, text] : params) {
        if (key == "name") {
          part.name = text;
        } else if (key == "filename") {
          part.filename = text;
          part.has_filename = true;
        } else if (key == "filename*") {
          // charset'language'percent-encoded text (RFC 5987); only UTF-8.
          const std::size_t q1 = text.find('\''), q2 = text.find('\'', q1 + 1);
          if (q1 != std::string::npos && q2 != std::string::npos &&
              text::ascii_lower(text.substr(0, q1)) == "utf-8") {
            extended_filename = percent_decoded(std::string_view(text).substr(q2 + 1));
          }
        }
      }
    }
  }
  if (!disposition) return false;
  if (extended_filename) {
    part.filename = *extended_filename;
    part.has_filename = true;
  }
  return on_part_(part);
}

}  // namespace vk::http
