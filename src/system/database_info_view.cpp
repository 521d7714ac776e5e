#include "system/database_info_view.h"

#include <functional>
#include <iostream>

#include "common/sqlite.h"
#include "rest/request_context.h"
#include "system/serializers.h"
#include "system/table_list.h"
#include "system/uploaded_database.h"

namespace vk::system {
namespace {

std::vector<DatabaseInfo> count_tables(
    const std::string& shown_path, const std::function<std::int64_t(const std::string&)>& count) {
  std::vector<DatabaseInfo> out;
  for (const auto& table : admin_tables()) {
    try {
      out.push_back(DatabaseInfo{&table, count(table.table)});
    } catch (const db::SqliteError& e) {
      std::cout << shown_path << ":" << table.name << " error " << e.what() << std::endl;
    }
  }
  return out;
}

}  // namespace

rest::Response DatabaseInfoView::get(rest::RequestContext& ctx) {
  std::vector<DatabaseInfo> tables;
  if (auto file = ctx.query("file")) {
    UploadedDatabase uploaded = UploadedDatabase::open(uploaded_file(ctx.paths(), *file));
    tables = count_tables(*file, [&](const std::string& t) { return uploaded.count_rows(t); });
  } else {
    auto& db = ctx.db();
    tables = count_tables(ctx.paths().db().string(), [&](const std::string& t) {
      auto st = db.prepare("SELECT count(*) FROM " + db::quote_ident(t));
      st.step();
      return st.get_int(0);
    });
  }
  return rest::Response::json_text(200, DatabaseInfoSerializer::to_json(tables));
}

}  // namespace vk::system
