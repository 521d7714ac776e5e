#include "backend/server.h"

#include <httplib.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <utility>

#include "activities/modules/predictor_provider.h"
#include "ai/manager_predictor_provider.h"
#include "backend/answer_coding.h"
#include "backend/body_limits.h"
#include "backend/body_reader.h"
#include "backend/dispatcher.h"
#include "backend/guarded_http_server.h"
#include "backend/http_request.h"
#include "backend/pages.h"
#include "backend/urls.h"
#include "common/heap.h"
#include "common/logging.h"
#include "common/spool_file.h"
#include "common/text.h"
#include "rest/url.h"

namespace vk::backend {
namespace {

// The bytes of the last streamed body written on this thread. httplib calls
// the logger after the body, on the thread that wrote it.
thread_local std::optional<size_t> streamed_bytes;

// One line per request: the request line, the status and the answer's size;
// WARNING for 4xx, ERROR for 5xx.
void log_request(const httplib::Request& req, const httplib::Response& res) {
  auto log = log::server_logger("server.http");
  const std::string& target = req.target.empty() ? req.path : req.target;
  const size_t size = std::exchange(streamed_bytes, std::nullopt).value_or(res.body.size());
  if (res.status >= 500) {
    SPDLOG_LOGGER_ERROR(log, "\"{} {} {}\" {} {}", req.method, target, req.version, res.status,
                        size);
  } else if (res.status >= 400) {
    SPDLOG_LOGGER_WARN(log, "\"{} {} {}\" {} {}", req.method, target, req.version, res.status,
                       size);
  } else {
    SPDLOG_LOGGER_INFO(log, "\"{} {} {}\" {} {}", req.method, target, req.version, res.status,
                       size);
  }
}

// Bodies from this size on go out in pieces, like streamed ones, so that the
// text is freed, and the heap trimmed, as soon as it is sent.
constexpr size_t kLargeBody = 1024 * 1024;
constexpr size_t kBodyPiece = 64 * 1024;

// A producer that sends `body` in pieces and then frees it.
rest::BodyProducer pieces_of(std::string body) {
  return [text = std::make_shared<std::string>(std::move(body))](const rest::BodySink& sink) {
    bool whole = true;
    for (size_t at = 0; whole && at < text->size(); at += kBodyPiece) {
      whole = sink(std::string_view(*text).substr(at, kBodyPiece));
    }
    std::string().swap(*text);
    return whole;
  };
}

// Puts the endpoint's answer into httplib's. A streamed body is written with
// chunked transfer coding after the handler returned, outside any lock of the
// server; a failure or a client gone midway cuts the connection, so that no
// part passes for the whole.
// A body already coded (a precompressed file, or coded by write_coded) goes
// out as it is: the library leaves a body of known length from a provider
// alone, whatever the request accepts.
void write_encoded(std::string body, const std::string& content_type, httplib::Response& res) {
  auto text = std::make_shared<std::string>(std::move(body));
  const size_t size = text->size();
  res.set_content_provider(size, content_type,
                           [text](size_t offset, size_t length, httplib::DataSink& sink) {
                             if (offset > text->size()) return false;
                             length = std::min(length, text->size() - offset);
                             return sink.write(text->data() + offset, length);
                           });
}

bool is_encoded(const rest::Response& answer) {
  for (const auto& [k, v] : answer.headers) {
    if (text::ascii_lower(k) == "content-encoding" && !v.empty() && v != "identity") return true;
  }
  return false;
}

// A whole body of text, coded as the client accepts (see answer_coding.h);
// false when it goes as it is.
bool write_coded(rest::Response& answer, std::string_view accept_encoding, httplib::Response& res) {
  if (answer.body.size() < kSmallestCodedBody || !is_codable_type(answer.content_type)) {
    return false;
  }
  res.set_header("Vary", "Accept-Encoding");
  if (choose_coding(accept_encoding, false, true) != ContentCoding::kGzip) return false;
  auto coded = gzip_body(answer.body);
  if (!coded) return false;
  res.set_header("Content-Encoding", "gzip");
  write_encoded(std::move(*coded), answer.content_type, res);
  return true;
}

// `req` is the library's request of this connection: its Accept-Encoding is
// taken away, so that the library codes nothing on its own.
void write_answer(rest::Response answer, httplib::Request& req, httplib::Response& res) {
  const std::string accept_encoding = req.get_header_value("Accept-Encoding");
  req.headers.erase("Accept-Encoding");
  res.status = answer.status;
  for (auto& [k, v] : answer.headers) res.set_header(k, v);
  if (!answer.stream && !answer.body.empty() && is_encoded(answer)) {
    write_encoded(std::move(answer.body), answer.content_type, res);
    return;
  }
  if (!answer.stream && answer.body.size() >= kLargeBody) {
    answer.stream = pieces_of(std::move(answer.body));
  }
  if (!answer.stream && write_coded(answer, accept_encoding, res)) return;
  if (!answer.stream) {
    if (!answer.content_type.empty()) res.set_header("Content-Type", answer.content_type);
    res.body = std::move(answer.body);
    return;
  }
  const std::string target = req.target.empty() ? req.path : req.target;
  res.set_chunked_content_provider(
      answer.content_type,
      [producer = std::move(answer.stream), target](size_t,
                                                    httplib::DataSink& sink) mutable -> bool {
        size_t& written = streamed_bytes.emplace(0);
        bool whole = false;
        try {
          whole = producer([&](std::string_view piece) {
            if (piece.empty()) return true;  // an empty chunk would end the body
            if (!sink.write(piece.data(), piece.size())) return false;
            written += piece.size();
            return true;
          });
        } catch (const std::exception& e) {
          SPDLOG_LOGGER_ERROR(log::server_logger("server.request"),
                              "Internal Server Error after {} bytes of the answer: {}\n{}: {}",
                              written, target, typeid(e).name(), e.what());
        }
        // Whatever the producer held (a connection, its rows) goes before
        // the heap is trimmed.
        producer = nullptr;
        if (whole) sink.done();
        heap::release_free_memory();
        return whole;
      });
}

constexpr size_t kConnectionThreads = 32;

// The listening socket's queue of connections not yet accepted. The library
// listens with a queue of 5, compiled into it; 16 clients connecting at once
// (a dashboard page loading its views while the watchers post) overflow
// that, and an overflowing connection waits a second or more for the kernel
// to retry its handshake.
constexpr int kListenBacklog = 128;

}  // namespace

struct Server::Impl {
  explicit Impl(AppPaths p)
      : paths(p), predictors(p.predictors_dir()), dispatcher(build_routes(), std::move(p)) {
    activities::install_predictor_provider(&predictors);
  }
  ~Impl() {
    if (activities::predictor_provider() == &predictors) {
      activities::install_predictor_provider(nullptr);
    }
  }
  AppPaths paths;
  // Lets classifier perspectives reach the predictors of this data directory.
  ai::ManagerPredictorProvider predictors;
  Dispatcher dispatcher;
  GuardedHttpServer http;
  int port = 0;
  // The socket the library binds, seen in its socket-options hook; only
  // used by bind(), on the thread that binds.
  socket_t listen_socket = INVALID_SOCKET;
  // stop() may race with run(): these let it neither miss a starting server
  // nor wait for one that will never run.
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> run_entered{false};
  std::atomic<bool> run_left{false};
};

Server::Server(AppPaths paths) : impl_(std::make_unique<Impl>(std::move(paths))) {
  // Uploads cut short by a crash or a kill.
  remove_stale_spool_files(impl_->paths.upload_spool_dir());
  auto& http = impl_->http;
  // Address reuse only: a port another program listens on must fail to bind.
  http.set_socket_options([this](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    impl_->listen_socket = sock;
  });
  // Several connection threads, so that a connection that sends nothing (a
  // browser's preconnect) never holds up the others, and so that reads run
  // side by side; the dispatcher keeps writes in one order.
  http.new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
  http.set_keep_alive_max_count(1);
  http.set_keep_alive_timeout(1);
  http.set_read_timeout(5);
  http.set_payload_max_length(kMaxUploadBytes);
  http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    return refuse_declared_oversized_body(req, res) ? httplib::Server::HandlerResponse::Handled
                                                    : httplib::Server::HandlerResponse::Unhandled;
  });
  // A client that waits for leave to send its body is refused before it
  // sends a body beyond the limit.
  http.set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response& res) {
    return refuse_declared_oversized_body(req, res) ? res.status : 100;
  });
  http.set_default_headers({{"X-Frame-Options", "DENY"},
                            {"X-Content-Type-Options", "nosniff"},
                            {"Referrer-Policy", "same-origin"},
                            {"Cross-Origin-Opener-Policy", "same-origin"}});
  // Requests without a body. The library hands a const view of the request
  // it owns for this connection; after the handler it reads only the method,
  // target and headers, so the request's parts are moved out, not copied
  // (and write_answer takes its Accept-Encoding away).
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    auto& own = const_cast<httplib::Request&>(req);
    rest::Response answer = impl_->dispatcher.handle(to_request(own));
    write_answer(std::move(answer), own, res);
  };
  // Requests with a body: it is read as it arrives, once the request may be
  // taken, and an upload's files go to disk rather than to memory.
  auto reading_handler = [this](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
    auto& own = const_cast<httplib::Request&>(req);
    rest::Request request = to_request(own);
    rest::Response answer = impl_->dispatcher.handle(
        request, [&] { return read_body(req, reader, impl_->paths.upload_spool_dir(), request); });
    write_answer(std::move(answer), own, res);
  };
  http.Get(".*", handler);
  http.Post(".*", reading_handler);
  http.Put(".*", reading_handler);
  http.Patch(".*", reading_handler);
  http.Delete(".*", handler);
  http.Delete(".*", reading_handler);
  http.Options(".*", handler);
  http.set_logger(
      [](const httplib::Request& req, const httplib::Response& res) { log_request(req, res); });
}

Server::~Server() = default;

bool Server::bind(int port, std::string* error) {
  auto& http = impl_->http;
  errno = 0;
  int bound = port == 0 ? http.bind_to_any_port("127.0.0.1")
                        : (http.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    if (error) {
      *error = "cannot bind 127.0.0.1:" + std::to_string(port) +
               (errno ? std::string(": ") + std::strerror(errno) : std::string());
    }
    return false;
  }
  // Listening again on a listening socket only changes its queue length
  // (Linux), which the library fixes too short: see kListenBacklog.
  if (impl_->listen_socket != INVALID_SOCKET) ::listen(impl_->listen_socket, kListenBacklog);
  impl_->port = bound;
  return true;
}

int Server::port() const { return impl_->port; }

const AppPaths& Server::paths() const { return impl_->paths; }

void Server::run() {
  impl_->run_entered = true;
  // Stopped before it ran: the loop still starts, so that stopping it closes
  // the bound socket (clients would otherwise queue on it unanswered).
  std::thread stopper;
  if (impl_->stop_requested) {
    stopper = std::thread([this] {
      while (!impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      impl_->http.stop();
    });
  }
  impl_->http.listen_after_bind();
  if (stopper.joinable()) stopper.join();
  impl_->run_left = true;
}

void Server::stop() {
  impl_->stop_requested = true;
  while (impl_->run_entered && !impl_->run_left) {
    if (impl_->http.is_running()) {
      impl_->http.stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void server_start(Server& server, int port) {
  log::get_logger()->info("------Web server start-----");
  log::setup_server_logging(server.paths().logs_dir());
  std::string error;
  if (!server.bind(port, &error)) {
    std::cerr << "Web server: " << error << std::endl;
    return;
  }
  server.run();
}

}  // namespace vk::backend
