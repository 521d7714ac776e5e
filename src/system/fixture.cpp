#include "system/fixture.h"

#include <stdexcept>

#include "common/files.h"
#include "common/sqlite.h"

namespace vk::system {

void load_fixture(db::Connection& connection, const Json& fixture) {
  if (!fixture.is_object()) throw std::runtime_error("fixture: not a JSON object");
  for (const auto& [table, rows] : fixture.items()) {
    if (!rows.is_array()) throw std::runtime_error("fixture: rows of " + table + " not an array");
    for (const auto& row : rows) {
      if (!row.is_object() || row.empty()) {
        throw std::runtime_error("fixture: a row of " + table + " is not an object");
      }
      std::string cols, marks;
      for (const auto& [col, value] : row.items()) {
        cols += (cols.empty() ? "" : ", ") + db::quote_ident(col);
        marks += marks.empty() ? "?" : ", ?";
      }
      auto st = connection.prepare("INSERT OR REPLACE INTO " + db::quote_ident(table) + " (" +
                                   cols + ") VALUES (" + marks + ")");
      int i = 0;
      for (const auto& [col, value] : row.items()) {
        ++i;
        if (value.is_null())
          st.bind(i, nullptr);
        else if (value.is_boolean())
          st.bind(i, std::int64_t{value.get<bool>() ? 1 : 0});
        else if (value.is_number_integer())
          st.bind(i, value.get<std::int64_t>());
        else if (value.is_number())
          st.bind(i, value.get<double>());
        else if (value.is_string())
          st.bind(i, value.get_ref<const std::string&>());
        else
          throw std::runtime_error("fixture: " + table + "." + col + " is not a plain value");
      }
      st.run();
    }
  }
}

Json read_fixture(const std::filesystem::path& path) { return Json::parse(read_file(path)); }

}  // namespace vk::system
