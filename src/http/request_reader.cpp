#include "http/request_reader.h"

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <exception>
#include <limits>
#include <utility>

#include "common/spool_file.h"
#include "common/text.h"
#include "http/multipart_parser.h"
#include "rest/errors.h"

namespace vk::http {
namespace {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using boost::system::error_code;

// What each part of a multipart form costs in memory beside its bytes (its
// names, its place in the lists), so that a form of countless empty parts
// is bounded as well.
constexpr std::size_t kPartCost = 256;

std::string mib(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

rest::Response plain(int status, std::string text) {
  rest::Response r;
  r.status = status;
  r.content_type = "text/plain; charset=utf-8";
  r.body = std::move(text);
  return r;
}

rest::Response unreadable_body() {
  rest::HttpError refused(400, rest::detail("リクエストの本文を最後まで読めませんでした。"),
                          "Bad Request");
  return *rest::answer_for(refused);
}

error_code stopped() {
  return boost::system::errc::make_error_code(boost::system::errc::operation_canceled);
}

}  // namespace

rest::Response too_large(std::size_t limit) {
  rest::PayloadTooLarge refused(mib(limit));
  return *rest::answer_for(refused);
}

// Where the body's bytes go, within the plan's limits.
class RequestReader::Body {
 public:
  Body(const BodyPlan& plan, rest::Request& into) : plan_(plan), into_(into) {
    const auto type = into.header("Content-Type");
    auto boundary = type ? multipart_boundary(*type) : std::nullopt;
    if (!boundary) return;
    into.multipart = true;
    multipart_ = std::make_unique<MultipartParser>(
        std::move(*boundary), [this](const PartHead& head) { return start_part(head); },
        [this](std::string_view bytes) { return part_bytes(bytes); });
  }

  // False when the bytes cannot be taken; too_large_ or broken_ or failure_
  // tells why.
  bool take(std::string_view bytes) {
    if (!multipart_) {
      if (!count(bytes.size(), bytes.size())) return false;
      into_.body.append(bytes);
      return true;
    }
    if (!count(bytes.size(), 0)) return false;
    if (!multipart_->feed(bytes)) {
      if (!too_large_ && !failure_) broken_ = true;
      return false;
    }
    return true;
  }

  // The body is whole: a form must have been closed.
  bool finish() {
    if (!multipart_) return true;
    if (!multipart_->done()) {
      broken_ = true;
      return false;
    }
    try {
      if (file_) file_->finish();
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
    return true;
  }

  std::optional<std::size_t> too_large_;
  bool broken_ = false;
  std::exception_ptr failure_;

 private:
  bool count(std::size_t body, std::size_t memory) {
    body_ += body;
    memory_ += memory;
    if (body_ > plan_.limit) {
      too_large_ = plan_.limit;
    } else if (memory_ > plan_.memory_limit) {
      too_large_ = plan_.memory_limit;
    }
    return !too_large_;
  }

  bool start_part(const PartHead& head) {
    try {
      if (file_) file_->finish();
      text_ = nullptr;
      file_ = nullptr;
      const std::size_t names = head.name.size() + head.filename.size() + head.content_type.size();
      if (!count(0, kPartCost + names)) return false;
      if (!head.has_filename) {
        into_.form_fields.emplace_back(head.name, std::string());
        text_ = &into_.form_fields.back().second;
        return true;
      }
      rest::UploadedFile& f = into_.files.emplace_back(
          rest::UploadedFile{head.name, head.filename, head.content_type, {}, nullptr});
      if (plan_.spool_dir) {
        f.spooled = std::make_shared<SpoolFile>(*plan_.spool_dir);
        file_ = f.spooled.get();
      } else {
        text_ = &f.content;
      }
      return true;
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
  }

  bool part_bytes(std::string_view bytes) {
    if (!file_ && !count(0, bytes.size())) return false;
    try {
      if (file_) {
        file_->write(bytes);
      } else if (text_) {
        text_->append(bytes);
      }
      return true;
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
  }

  BodyPlan plan_;
  rest::Request& into_;
  std::unique_ptr<MultipartParser> multipart_;
  std::size_t body_ = 0;
  std::size_t memory_ = 0;
  // Where the bytes of the current part go.
  std::string* text_ = nullptr;
  SpoolFile* file_ = nullptr;
};

// Beast's parser of the message's syntax (request line, fields, chunked
// coding), handing what it reads to the reader.
class RequestReader::Parser : public bhttp::basic_parser<true> {
 public:
  explicit Parser(RequestReader& owner) : owner_(owner) {}
  int version = 11;
  bool body_refused = false;

 private:
  void on_request_impl(bhttp::verb, beast::string_view method, beast::string_view target, int v,
                       error_code&) override {
    owner_.request_.method = std::string(method);
    owner_.request_.set_target(std::string_view(target.data(), target.size()));
    version = v;
  }
  void on_response_impl(int, beast::string_view, int, error_code& ec) override {
    ec = bhttp::error::bad_version;
  }
  void on_field_impl(bhttp::field, beast::string_view name, beast::string_view value,
                     error_code&) override {
    owner_.request_.headers.emplace_back(std::string(name), std::string(value));
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(beast::string_view body, error_code& ec) override {
    return take(body, ec);
  }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, error_code& ec) override {
    return take(body, ec);
  }
  void on_finish_impl(error_code&) override {}

  std::size_t take(beast::string_view body, error_code& ec) {
    owner_.body_bytes_ += body.size();
    if (!owner_.body_ || !owner_.body_->take(std::string_view(body.data(), body.size()))) {
      body_refused = true;
      ec = stopped();
      return 0;
    }
    return body.size();
  }

  RequestReader& owner_;
};

RequestReader::RequestReader(std::size_t header_limit, std::string remote_address, int local_port)
    : parser_(std::make_unique<Parser>(*this)) {
  request_.remote_address = std::move(remote_address);
  request_.local_port = local_port;
  parser_->header_limit(static_cast<std::uint32_t>(header_limit));
  // Limits are the body plan's, counted as the body arrives. (An empty
  // limit would not do: this parser then takes every body as too large.)
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
}

RequestReader::~RequestReader() = default;

std::string RequestReader::version() const {
  return parser_->version == 10 ? "HTTP/1.0" : "HTTP/1.1";
}

std::optional<std::uint64_t> RequestReader::declared_length() const {
  if (stage_ == Stage::kHead || parser_->chunked()) return std::nullopt;
  auto n = parser_->content_length();
  if (!n) return std::nullopt;
  return *n;
}

bool RequestReader::expects_continue() const {
  auto expect = request_.header("Expect");
  return expect && text::ascii_lower(*expect) == "100-continue";
}

void RequestReader::fail(rest::Response answer, std::string why) {
  stage_ = Stage::kFailed;
  refusal_ = std::move(answer);
  failure_ = std::move(why);
  buffer_.clear();
  // Nothing half-read is kept: spooled parts go now.
  request_.body.clear();
  request_.form_fields.clear();
  request_.files.clear();
}

void RequestReader::feed(std::string_view bytes) {
  if (stage_ == Stage::kDone || stage_ == Stage::kFailed) return;
  buffer_.append(bytes);
  if (stage_ != Stage::kAdmit) parse();
}

void RequestReader::end_of_input() {
  if (stage_ == Stage::kDone || stage_ == Stage::kFailed) return;
  if (stage_ == Stage::kHead && !parser_->got_some()) {
    fail(plain(400, "Bad Request\n"), "closed before sending a request");
    return;
  }
  fail(stage_ == Stage::kBody ? unreadable_body() : plain(400, "Bad Request\n"),
       "closed before the request was complete");
}

void RequestReader::admit(const BodyPlan& plan) {
  if (stage_ != Stage::kAdmit) return;
  const auto declared = declared_length();
  if (declared && *declared > plan.limit) {
    fail(too_large(plan.limit), "a body declared beyond its limit");
    return;
  }
  body_ = std::make_unique<Body>(plan, request_);
  stage_ = Stage::kBody;
  parser_->eager(true);
  parse();
}

void RequestReader::parse() {
  while (stage_ == Stage::kHead || stage_ == Stage::kBody) {
    if (parser_->is_done()) break;
    error_code ec;
    const std::size_t used = parser_->put(boost::asio::buffer(buffer_.data(), buffer_.size()), ec);
    buffer_.erase(0, used);
    if (ec == bhttp::error::need_more) {
      if (used == 0) return;
      continue;
    }
    if (ec) {
      if (parser_->body_refused && body_) {
        if (body_->failure_) {
          std::string why = "the body could not be stored";
          try {
            std::rethrow_exception(body_->failure_);
          } catch (const std::exception& e) {
            why += std::string(": ") + e.what();
          } catch (...) {
          }
          fail(plain(500, "Server Error (500)\n"), why);
        } else if (body_->too_large_) {
          fail(too_large(*body_->too_large_), "a body beyond its limit");
        } else {
          fail(unreadable_body(), "a malformed multipart form");
        }
      } else if (ec == bhttp::error::header_limit) {
        fail(plain(431, "Request Header Fields Too Large\n"), "headers beyond their limit");
      } else {
        fail(stage_ == Stage::kBody ? unreadable_body() : plain(400, "Bad Request\n"),
             "malformed request: " + ec.message());
      }
      return;
    }
    if (stage_ == Stage::kHead && parser_->is_header_done()) {
      // A coding other than chunked last leaves no way to tell where the
      // body ends.
      if (request_.header("Transfer-Encoding") && !parser_->chunked()) {
        fail(plain(400, "Bad Request\n"), "a transfer coding other than chunked");
        return;
      }
      // Which of two hosts is meant cannot be told (RFC 9112, 3.2).
      int hosts = 0;
      for (const auto& [name, value] : request_.headers) hosts += text::ascii_lower(name) == "host";
      if (hosts > 1) {
        fail(plain(400, "Bad Request\n"), "more than one Host header");
        return;
      }
      stage_ = Stage::kAdmit;
      return;
    }
    if (used == 0 && !parser_->is_done()) return;
  }
  if (stage_ == Stage::kBody && parser_->is_done()) {
    buffer_.clear();
    if (!body_->finish()) {
      if (body_->failure_) {
        fail(plain(500, "Server Error (500)\n"), "the body could not be stored");
      } else {
        fail(unreadable_body(), "a malformed multipart form");
      }
      return;
    }
    stage_ = Stage::kDone;
  }
}

rest::Request RequestReader::take_request() {
  rest::Request r = std::move(request_);
  request_ = rest::Request();
  request_.remote_address = r.remote_address;
  request_.local_port = r.local_port;
  return r;
}

}  // namespace vk::http
