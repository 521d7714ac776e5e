#include "backend/pages.h"

#include <map>

#include "backend/diagnostic_page.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "rest/errors.h"

namespace vk::backend {
namespace fs = std::filesystem;

namespace {

rest::Response file_answer(const fs::path& file) {
  rest::Response r;
  r.status = 200;
  r.content_type = content_type_for(file);
  r.body = read_file(file);
  return r;
}

rest::Response serve_from(const fs::path& root, rest::RequestContext& ctx) {
  auto file = file_inside(root, ctx.path_param("path"));
  if (!file) {
    rest::Response r = rest::Response::html(
        404, "<!DOCTYPE html><html><body><h1>Page not found (404)</h1><p>" +
                 html_escape(ctx.request().path) + " does not exist.</p></body></html>\n");
    return r;
  }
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

}  // namespace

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
  auto r = file_answer(ctx.paths().templates_dir() / "index.html");
  r.content_type = "text/html; charset=utf-8";
  r.headers.emplace_back("Content-Security-Policy", kPagePolicy);
  return r;
}

rest::Response StaticFiles::handle(rest::RequestContext& ctx) {
  return serve_from(ctx.paths().frontend_dir(), ctx);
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
