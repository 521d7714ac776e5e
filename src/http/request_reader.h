// One HTTP/1.1 request read from its bytes as they arrive, with no socket:
// the connection loop feeds it what it receives, and so can a test or a
// fuzz target.
//
// The request line and headers are read first, held at most header_limit
// bytes. Then the reader waits for admit(): the server decides from the head
// alone whether the request may be taken and how its body is held, so that
// no byte of a refused body is ever read. A body is held in memory within
// its limits; the file parts of a multipart form go to spool files when the
// plan names a spool folder. A body is refused as soon as it passes its
// limit, whether it declared its length or not.
//
// Thread rule: one thread at a time. The spool files belong to the request
// and go with it, unless an endpoint moved them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rest/http.h"

namespace vk::http {

// How the body of an admitted request is taken.
struct BodyPlan {
  // The whole body as sent (a form with its delimiters and part heads).
  std::size_t limit = 16u << 20;
  // What of it may be held in memory.
  std::size_t memory_limit = 16u << 20;
  // Where the file parts of a multipart form go; held in memory when unset.
  std::optional<std::filesystem::path> spool_dir;
};

class RequestReader {
 public:
  enum class Stage {
    kHead,    // reading the request line and headers
    kAdmit,   // the head is in; waiting for admit()
    kBody,    // reading the body
    kDone,    // the whole request is in
    kFailed,  // refused: refusal() is the answer
  };

  // `remote_address` is the connection's other end and `local_port` the port
  // it connected to (rest::Request's).
  explicit RequestReader(std::size_t header_limit = 64 * 1024, std::string remote_address = {},
                         int local_port = 0);
  ~RequestReader();
  RequestReader(const RequestReader&) = delete;
  RequestReader& operator=(const RequestReader&) = delete;

  // Takes received bytes. Bytes beyond the request (a client sending more
  // than one) are ignored; bytes received before admit() are kept for it.
  void feed(std::string_view bytes);
  // The client closed its side: a request not complete by now fails.
  void end_of_input();

  Stage stage() const { return stage_; }
  // From kAdmit on: the method, target and headers (the body is not in yet).
  const rest::Request& request() const { return request_; }
  // "HTTP/1.1" or "HTTP/1.0", for the log.
  std::string version() const;
  // The Content-Length the client declared; nothing for a chunked body or
  // none at all.
  std::optional<std::uint64_t> declared_length() const;
  // Whether the client waits for "100 Continue" before it sends its body.
  bool expects_continue() const;
  // The body bytes received so far (after any chunked coding).
  std::uint64_t body_bytes() const { return body_bytes_; }

  // Lets the body be read under `plan`. A declared length beyond the plan's
  // limit fails at once (413).
  void admit(const BodyPlan& plan);

  // In kDone: the request, its body or form parts in it. Leaves the reader
  // empty.
  rest::Request take_request();
  // In kFailed: the answer the client gets (400, 413, 431, 500).
  const rest::Response& refusal() const { return refusal_; }
  // In kFailed: why, for the log.
  const std::string& failure() const { return failure_; }

 private:
  class Parser;
  class Body;
  void parse();
  void fail(rest::Response answer, std::string why);

  std::unique_ptr<Parser> parser_;
  std::unique_ptr<Body> body_;
  Stage stage_ = Stage::kHead;
  rest::Request request_;
  std::string buffer_;  // received bytes the parser has not taken yet
  std::uint64_t body_bytes_ = 0;
  rest::Response refusal_;
  std::string failure_;
};

// The 413 answer for a body beyond `limit` bytes.
rest::Response too_large(std::size_t limit);

}  // namespace vk::http
