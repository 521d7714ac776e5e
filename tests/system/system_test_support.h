// The server over a scratch copy of the resource directory (so uploads land in
// a media folder of the test's own), with verbs for uploading database files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "backend/api_test_support.h"
#include "common/sqlite.h"
#include "system/multipart_form.h"
#include "testing/temp_dir.h"

namespace vk::testing {

class SystemTest : public ApiTest {
 protected:
  SystemTest() { resources_ = copy_resources(); }

  // A database file at scratch()/name: a copy of the template, or an empty
  // file when `from_template` is false, after running `sql` on it.
  std::filesystem::path make_db(const std::string& name, const std::string& sql,
                                bool from_template = true) const {
    const auto path = scratch() / name;
    std::filesystem::remove(path);
    if (from_template) std::filesystem::copy_file(resource_dir() / "db.sqlite3", path);
    auto c = db::Connection::open(path, {.create = true});
    if (!sql.empty()) c.exec(sql);
    return path;
  }

  static MultipartForm upload_form(const std::string& file_name, const std::string& content) {
    MultipartForm f;
    f.field("fileName", file_name)
        .field("uploadTime", "2024-05-02T10:00:00+09:00")
        .file("contents", file_name, content)
        .field("status", "uploaded");
    return f;
  }
  Reply upload(const std::string& file_name, const std::string& content) {
    auto f = upload_form(file_name, content);
    return send("POST", "/system/dbupload/", f.body(), f.content_type());
  }
  // Uploads the file at `path` and answers the server's path of its copy.
  std::string upload_file(const std::filesystem::path& path) {
    auto r = upload(path.filename().string(), read_text(path));
    if (r.status != 201) ADD_FAILURE() << "upload answered " << r.status << " " << r.body;
    return r.is_json() ? r.json().value("path", "") : "";
  }

  std::filesystem::path media() const { return paths().media_dir(); }

  // The rows of `sql`, each as its columns joined by "|" (null as "-").
  std::vector<std::string> rows(const std::string& sql) const {
    auto c = open_db();
    auto st = c.prepare(sql);
    std::vector<std::string> out;
    while (st.step()) {
      std::string row;
      for (int i = 0; i < st.column_count(); ++i) {
        row += (i ? "|" : "") + (st.is_null(i) ? std::string("-") : st.get_text(i));
      }
      out.push_back(row);
    }
    return out;
  }
};

// `text` percent-encoded for a query value.
inline std::string q(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace vk::testing
