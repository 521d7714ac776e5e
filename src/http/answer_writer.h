// An endpoint's answer put on the wire: the status line, the headers, and
// the body, whole or streamed in chunks as it is produced.
//
// Every answer closes its connection. A whole body of text of
// kSmallestCodedBody bytes and more goes gzipped to a client that accepts
// gzip (content_coding.h); a body that carries its own Content-Encoding goes
// as it is. A streamed body goes with chunked coding; when its producer stops
// short or fails, the answer is cut off without its last chunk, so that no
// client takes a part for the whole. Answers to HEAD carry no body.
//
// Thread rule: any thread; one answer per sink.
#pragma once

#include <cstdint>
#include <string>

#include "http/socket_writer.h"
#include "rest/http.h"

namespace vk::http {

struct WrittenAnswer {
  int status = 0;
  // The body's bytes as produced (before any coding), for the log.
  std::uint64_t body_bytes = 0;
  // False when the client went away or the body was cut off.
  bool whole = false;
  // Why a streamed body failed after its first piece; empty otherwise.
  std::string stream_failure;
};

// Writes `answer` to the request `request` (its method and Accept-Encoding
// count) through `out`, with `default_headers` before the answer's own.
WrittenAnswer write_answer(rest::Response answer, const rest::Request& request,
                           const rest::Pairs& default_headers, ByteSink& out);

// The reason phrase of a status ("Not Found").
const char* reason_phrase(int status);

}  // namespace vk::http
