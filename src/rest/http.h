// The request and answer of one HTTP exchange, free of any server library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/spool_file.h"

namespace vk::rest {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A file part of a multipart form. Its bytes are either held in `content`
// (a small form) or, for the upload endpoints, in `spooled`: written to disk
// as they arrived, removed with the request unless an endpoint moved it.
struct UploadedFile {
  std::string field;
  std::string filename;
  std::string content_type;
  std::string content;
  std::shared_ptr<SpoolFile> spooled;

  std::uint64_t size() const { return spooled ? spooled->size() : content.size(); }
};

struct Request {
  std::string method;        // upper case: GET, POST, ...
  std::string raw_path;      // the path as sent, percent-encoded
  std::string path;          // decoded
  std::string query_string;  // as sent, after "?" (empty when none)
  Pairs query;               // decoded, in the order sent
  Pairs headers;             // names as sent
  std::string body;
  // Multipart bodies arrive already split by the server.
  Pairs form_fields;
  std::vector<UploadedFile> files;
  bool multipart = false;
  // The address of the connection's other end, as the server saw it, and
  // the port it connected to (0 when not known).
  std::string remote_address;
  int local_port = 0;

  // Sets raw_path and query_string from the request target as sent, and path
  // and query from them, decoded (a path that does not decode stays as sent).
  void set_target(std::string_view target);
  // The target with a slash added to its path, the query kept: where a GET of
  // a path that lacks its closing slash is sent.
  std::string slashed_target() const;
  // Header lookup ignoring letter case.
  std::optional<std::string> header(std::string_view name) const;
  // The last value of a query parameter, as most frameworks answer it.
  std::optional<std::string> query_value(std::string_view name) const;
};

// Takes the next piece of a streamed body; answers false once the client is
// gone, after which nothing more should be written.
using BodySink = std::function<bool(std::string_view piece)>;

// Writes a whole body through the sink, piece after piece. It is called once,
// after the endpoint returned, on the thread that serves the connection, so it
// must own everything it reads from. Answers false when it stopped before the
// end (the sink refused a piece); the connection is then cut, so that the
// client cannot take a part for the whole. A failure after the first piece
// propagates as an exception and cuts the connection as well.
using BodyProducer = std::function<bool(const BodySink& sink)>;

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  Pairs headers;
  // When set, the body is written by it after the endpoint returned, in
  // pieces as they are produced, and `body` is unused.
  BodyProducer stream;

  static Response json(int status, const Json& body);
  // A body that is already compact JSON text.
  static Response json_text(int status, std::string body);
  // A JSON body written piece by piece by `producer`.
  static Response json_stream(int status, BodyProducer producer);
  static Response no_content();
  static Response html(int status, std::string body);
  // A redirect (301, 302, ...) to `location`, with no body.
  static Response redirect(int status, std::string location);
};

}  // namespace vk::rest
