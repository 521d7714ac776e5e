#include "rest/request_context.h"

#include <algorithm>
#include <stdexcept>

#include "common/sqlite.h"
#include "common/text.h"
#include "rest/errors.h"
#include "rest/json_body.h"
#include "rest/url.h"

namespace vk::rest {
namespace {

std::string media_type(const std::string& content_type) {
  std::string t = content_type.substr(0, content_type.find(';'));
  t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }),
          t.end());
  return text::ascii_lower(t);
}

// Form fields are texts; bytes that are not UTF-8 are refused rather than
// stored, as they are in a JSON body.
Json object_of(const Pairs& pairs) {
  Json j = Json::object();
  for (const auto& [k, v] : pairs) {
    if (!text::is_valid_utf8(k) || !text::is_valid_utf8(v)) {
      throw HttpError(400, detail("フォームのデータが UTF-8 ではありません。"), "Bad Request");
    }
    j[k] = v;  // the last value of a repeated name wins
  }
  return j;
}

}  // namespace

RequestContext::RequestContext(const Request& request, const AppPaths& paths,
                               std::map<std::string, std::string> path_params, DbAccess access,
                               std::mutex* writer)
    : request_(request),
      paths_(paths),
      path_params_(std::move(path_params)),
      access_(access),
      writer_(writer),
      writing_(access == DbAccess::kWrite || access == DbAccess::kExclusive) {}

RequestContext::~RequestContext() = default;

std::string RequestContext::path_param(std::string_view name) const {
  auto it = path_params_.find(std::string(name));
  return it == path_params_.end() ? std::string() : it->second;
}

const Json& RequestContext::data() {
  if (data_) return *data_;
  const std::string type = media_type(request_.header("Content-Type").value_or(""));
  if (request_.multipart || type == "multipart/form-data") {
    data_ = object_of(request_.form_fields);
  } else if (type == "application/x-www-form-urlencoded") {
    data_ = object_of(parse_query(request_.body));
  } else if (type.empty() || type == "application/json" ||
             (type.size() > 5 && type.compare(type.size() - 5, 5, "+json") == 0)) {
    if (request_.body.empty()) {
      data_ = Json::object();
    } else {
      data_ = parse_json_body(request_.body);
    }
  } else {
    throw UnsupportedMediaType(type);
  }
  return *data_;
}

Json RequestContext::take_data() {
  data();
  Json taken = std::move(*data_);
  *data_ = Json();
  return taken;
}

db::Connection& RequestContext::db() {
  if (!db_) {
    db_ = std::make_unique<db::Connection>(
        db::Connection::open(paths_.db(), {.foreign_keys = true, .keep_log_on_close = true}));
    if (!writing_) {
      // A write slipping into a reading request would break the one order of
      // writes; it fails here instead.
      db_->exec("PRAGMA query_only = ON");
      // The snapshot is taken now, by the first read, not at the endpoint's
      // first query: everything the request reads is of this moment.
      db_->exec("BEGIN");
      db_->prepare("SELECT count(*) FROM sqlite_master").step();
      in_snapshot_ = true;
    }
  }
  return *db_;
}

void RequestContext::release_snapshot() {
  if (access_ != DbAccess::kReadThenWrite || !in_snapshot_) return;
  db_->exec("COMMIT");
  in_snapshot_ = false;
}

std::unique_lock<std::mutex> RequestContext::lock_for_write() {
  if (access_ == DbAccess::kRead) throw std::logic_error("a reading request cannot write");
  if (writing_) return {};
  if (!writer_) throw std::logic_error("no writer lock was given for a late write");
  release_snapshot();
  std::unique_lock<std::mutex> lock(*writer_);
  if (db_) db_->exec("PRAGMA query_only = OFF");
  writing_ = true;
  return lock;
}

std::string RequestContext::absolute_uri(std::string_view path_and_query) const {
  return "http://" + request_.header("Host").value_or("127.0.0.1") + std::string(path_and_query);
}

std::string RequestContext::request_uri() const {
  std::string p = request_.raw_path;
  if (!request_.query_string.empty()) p += "?" + request_.query_string;
  return absolute_uri(p);
}

}  // namespace vk::rest
