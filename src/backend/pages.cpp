#include "backend/pages.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "backend/diagnostic_page.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "http/content_coding.h"
#include "rest/errors.h"

namespace vk::backend {
namespace fs = std::filesystem;
using http::choose_coding;
using http::coding_name;
using http::ContentCoding;

namespace {

constexpr const char* kKeepForAYear = "public, max-age=31536000, immutable";
constexpr const char* kAskEachTime = "no-cache";

rest::Response file_answer(const fs::path& file) {
  rest::Response r;
  r.status = 200;
  r.content_type = content_type_for(file);
  r.body = read_file(file);
  return r;
}

rest::Response not_found(const rest::RequestContext& ctx) {
  return rest::Response::html(404, "<!DOCTYPE html><html><body><h1>Page not found (404)</h1><p>" +
                                       html_escape(ctx.request().path) +
                                       " does not exist.</p></body></html>\n");
}

rest::Response serve_from(const fs::path& root, rest::RequestContext& ctx) {
  auto file = file_inside(root, ctx.path_param("path"));
  if (!file) return not_found(ctx);
  return file_answer(*file);
}

// The dashboard's page loads its scripts, styles, images and data from this
// server only; nothing may frame it. Styles may be inline (the charts set
// style attributes).
constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// An uploaded file is the user's data, never part of the dashboard: it is
// handed over as a download, and should a browser show it anyway, it runs
// in a sandbox of its own origin without scripts.
void serve_as_download(rest::Response& r) {
  if (r.status != 200) return;
  r.headers.emplace_back("Content-Disposition", "attachment");
  r.headers.emplace_back("Content-Security-Policy", "sandbox; default-src 'none'");
}

// Changes whenever the file is written again, which every build does.
std::string etag_of(const fs::path& file, std::string_view suffix) {
  const auto written = fs::last_write_time(file).time_since_epoch().count();
  char tag[64];
  std::snprintf(tag, sizeof tag, "\"%llx-%llx", static_cast<unsigned long long>(written),
                static_cast<unsigned long long>(fs::file_size(file)));
  return std::string(tag) + std::string(suffix) + "\"";
}

// The answer for `file` (or its compressed copy `sent`) with its caching
// headers; 304 without a body when the browser's copy is current.
rest::Response cached_answer(const rest::Request& req, const fs::path& sent, ContentCoding coding,
                             std::string content_type, bool immutable) {
  const char* encoding = coding_name(coding);
  rest::Response r;
  const std::string etag = etag_of(sent, *encoding ? std::string("-") + encoding : "");
  r.headers.emplace_back("Cache-Control", immutable ? kKeepForAYear : kAskEachTime);
  r.headers.emplace_back("ETag", etag);
  r.headers.emplace_back("Vary", "Accept-Encoding");
  if (etag_matches(req.header("If-None-Match").value_or(""), etag)) {
    r.status = 304;
    return r;
  }
  r.status = 200;
  r.content_type = std::move(content_type);
  if (*encoding) r.headers.emplace_back("Content-Encoding", encoding);
  r.body = read_file(sent);
  return r;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_hash_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

}  // namespace

bool is_content_hashed(std::string_view relative) {
  constexpr size_t kHashLength = 8;
  const size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view folder = relative.substr(0, slash);
  if (folder != "chunks" && folder != "assets") return false;
  std::string_view name = relative.substr(slash + 1);
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view stem = name.substr(0, dot);
  if (stem.size() < kHashLength + 2) return false;
  const std::string_view hash = stem.substr(stem.size() - kHashLength);
  for (char c : hash) {
    if (!is_hash_char(c)) return false;
  }
  return stem[stem.size() - kHashLength - 1] == '-';
}

bool etag_matches(std::string_view if_none_match, std::string_view etag) {
  auto opaque = [](std::string_view t) {
    t = trim(t);
    if (t.substr(0, 2) == "W/") t.remove_prefix(2);
    return t;
  };
  while (!if_none_match.empty()) {
    const size_t comma = if_none_match.find(',');
    const std::string_view tag = trim(if_none_match.substr(0, comma));
    if (tag == "*" || (!tag.empty() && opaque(tag) == opaque(etag))) return true;
    if (comma == std::string_view::npos) break;
    if_none_match.remove_prefix(comma + 1);
  }
  return false;
}

std::optional<fs::path> file_inside(const fs::path& root, const std::string& relative) {
  if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos ||
      relative.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  fs::path rel(relative);
  for (const auto& part : rel) {
    if (part == ".." || part == ".") return std::nullopt;
  }
  std::error_code ec;
  fs::path real_root = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  fs::path real = fs::canonical(root / rel, ec);
  if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
  auto r = real.lexically_relative(real_root);
  if (r.empty() || *r.begin() == "..") return std::nullopt;
  return real;
}

std::string content_type_for(const fs::path& file) {
  static const std::map<std::string, std::string> kTypes = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".csv", "text/csv; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".ico", "image/vnd.microsoft.icon"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".pdf", "application/pdf"},
  };
  const std::string ext = text::ascii_lower(file.extension().string());
  auto it = kTypes.find(ext);
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

rest::Response DashboardPage::handle(rest::RequestContext& ctx) {
  auto r = cached_answer(ctx.request(), ctx.paths().templates_dir() / "index.html",
                         ContentCoding::kIdentity, "text/html; charset=utf-8", false);
  r.headers.emplace_back("Content-Security-Policy", kPagePolicy);
  return r;
}

rest::Response StaticFiles::handle(rest::RequestContext& ctx) {
  const fs::path root = ctx.paths().frontend_dir();
  const std::string relative = ctx.path_param("path");
  auto file = file_inside(root, relative);
  if (!file) return not_found(ctx);
  const bool immutable = is_content_hashed(relative);
  auto br = file_inside(root, relative + ".br");
  auto gz = file_inside(root, relative + ".gz");
  if (br || gz) {
    const auto accepted = ctx.request().header("Accept-Encoding").value_or("");
    switch (choose_coding(accepted, br.has_value(), gz.has_value())) {
      case ContentCoding::kBrotli:
        return cached_answer(ctx.request(), *br, ContentCoding::kBrotli, content_type_for(*file),
                             immutable);
      case ContentCoding::kGzip:
        return cached_answer(ctx.request(), *gz, ContentCoding::kGzip, content_type_for(*file),
                             immutable);
      case ContentCoding::kIdentity:
        break;
    }
  }
  return cached_answer(ctx.request(), *file, ContentCoding::kIdentity, content_type_for(*file),
                       immutable);
}

rest::Response MediaFiles::handle(rest::RequestContext& ctx) {
  const AppPaths& paths = ctx.paths();
  // Uploads first; the shipped media folder answers for the files it brings
  // when uploads are kept elsewhere.
  const bool shipped = paths.media_dir() != paths.shipped_media_dir() &&
                       !file_inside(paths.media_dir(), ctx.path_param("path"));
  rest::Response r = serve_from(shipped ? paths.shipped_media_dir() : paths.media_dir(), ctx);
  serve_as_download(r);
  return r;
}

}  // namespace vk::backend
