#include "backend/body_reader.h"

#include <httplib.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "backend/body_limits.h"
#include "common/spool_file.h"
#include "rest/errors.h"

namespace vk::backend {
namespace {

// What each part of a multipart form costs in memory beside its bytes (its
// names, its place in the lists), so that a form of countless empty parts
// is bounded as well.
constexpr std::size_t kPartCost = 256;

// The bytes taken so far against the limits of the body and of memory.
class Budget {
 public:
  Budget(std::size_t body_limit, std::size_t memory_limit)
      : body_limit_(body_limit), memory_limit_(memory_limit) {}

  // False, and the limit passed remembered, when `body` more bytes of the
  // body, of which `memory` are held, pass one.
  bool take(std::size_t body, std::size_t memory) {
    body_ += body;
    memory_ += memory;
    if (body_ > body_limit_) {
      passed_ = body_limit_;
    } else if (memory_ > memory_limit_) {
      passed_ = memory_limit_;
    }
    return !passed_;
  }
  const std::optional<std::size_t>& passed() const { return passed_; }

 private:
  std::size_t body_limit_;
  std::size_t memory_limit_;
  std::size_t body_ = 0;
  std::size_t memory_ = 0;
  std::optional<std::size_t> passed_;
};

rest::Response bad_body() {
  rest::HttpError refused(400, rest::detail("リクエストの本文を最後まで読めませんでした。"),
                          "Bad Request");
  return *rest::answer_for(refused);
}

}  // namespace

std::optional<rest::Response> read_body(const httplib::Request& req,
                                        const httplib::ContentReader& reader,
                                        const std::filesystem::path& spool_dir,
                                        rest::Request& into) {
  const std::size_t limit = body_limit_for(into.path);
  Budget budget(limit, std::min(limit, kMaxBodyBytes));
  const bool spool = is_upload_path(into.path);
  // A failure inside the library's reading ends the reading; it is raised
  // again once the library has returned.
  std::exception_ptr failure;
  bool whole = false;

  if (req.is_multipart_form_data()) {
    into.multipart = true;
    // Where the bytes of the current part go.
    std::string* text = nullptr;
    SpoolFile* file = nullptr;
    auto part = [&](const httplib::MultipartFormData& header) {
      try {
        if (file) file->finish();
        text = nullptr;
        file = nullptr;
        // The part's head in the body holds at least its names; in memory
        // it costs more.
        const std::size_t names =
            header.name.size() + header.filename.size() + header.content_type.size();
        if (!budget.take(names, kPartCost + names)) return false;
        if (header.filename.empty()) {
          into.form_fields.emplace_back(header.name, std::string());
          text = &into.form_fields.back().second;
          return true;
        }
        rest::UploadedFile& f = into.files.emplace_back(
            rest::UploadedFile{header.name, header.filename, header.content_type, {}, nullptr});
        if (spool) {
          f.spooled = std::make_shared<SpoolFile>(spool_dir);
          file = f.spooled.get();
        } else {
          text = &f.content;
        }
        return true;
      } catch (...) {
        failure = std::current_exception();
        return false;
      }
    };
    auto bytes = [&](const char* data, std::size_t n) {
      if (!budget.take(n, file ? 0 : n)) return false;
      try {
        if (file) {
          file->write(std::string_view(data, n));
        } else if (text) {
          text->append(data, n);
        }
        return true;
      } catch (...) {
        failure = std::current_exception();
        return false;
      }
    };
    whole = reader(part, bytes);
    if (whole && file) {
      try {
        file->finish();
      } catch (...) {
        failure = std::current_exception();
      }
    }
  } else {
    whole = reader([&](const char* data, std::size_t n) {
      if (!budget.take(n, n)) return false;
      into.body.append(data, n);
      return true;
    });
  }

  if (failure || !whole) {
    // Nothing half-read is kept: spooled parts go now.
    into.body.clear();
    into.form_fields.clear();
    into.files.clear();
  }
  if (failure) std::rethrow_exception(failure);
  if (budget.passed()) return too_large(*budget.passed());
  if (!whole) return bad_body();
  return std::nullopt;
}

}  // namespace vk::backend
