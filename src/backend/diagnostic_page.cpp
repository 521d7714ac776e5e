#include "backend/diagnostic_page.h"

namespace vk::backend {

std::string html_escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#x27;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

namespace {

std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         html_escape(title) +
         "</title>\n<style>body{font-family:sans-serif;margin:2em;color:#222}"
         "h1{font-size:1.4em}pre,code{background:#f4f4f4}li{font-family:monospace}</style>\n"
         "</head>\n<body>\n<h1>" +
         html_escape(title) + "</h1>\n" + body + "\n</body>\n</html>\n";
}

}  // namespace

rest::Response not_found_page(const rest::Request& request, const rest::RouteTable& routes) {
  std::string body = "<p>Request Method: <code>" + html_escape(request.method) +
                     "</code><br>Request URL: <code>" + html_escape(request.raw_path) +
                     "</code></p>\n<p>The server tried these paths, in this order:</p>\n<ol>\n";
  for (const auto& r : routes.routes()) body += "<li>" + html_escape(r.pattern) + "</li>\n";
  body += "</ol>\n<p>The current path, <code>" + html_escape(request.path) +
          "</code>, didn't match any of these.</p>";
  return rest::Response::html(404, page("Page not found (404)", body));
}

rest::Response server_error_page(const rest::Request& request, const std::string& failure) {
  std::string body = "<p>Request Method: <code>" + html_escape(request.method) +
                     "</code><br>Request URL: <code>" + html_escape(request.raw_path) +
                     "</code></p>\n<pre>" + html_escape(failure) + "</pre>";
  return rest::Response::html(500, page("Server Error (500)", body));
}

rest::Response bad_request_page(const std::string& reason) {
  return rest::Response::html(400, page("Bad Request (400)", "<p>" + html_escape(reason) + "</p>"));
}

}  // namespace vk::backend
