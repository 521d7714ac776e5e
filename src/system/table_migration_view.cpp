#include "system/table_migration_view.h"

#include <stdexcept>

#include "activities/storage/sqlite_activity_writer.h"
#include "common/text.h"
#include "rest/request_context.h"
#include "system/data_exporter.h"
#include "system/serializers.h"
#include "system/table_list.h"
#include "system/uploaded_database.h"

namespace vk::system {

rest::Response TableMigrationView::get(rest::RequestContext& ctx) {
  const auto file = ctx.query("file");
  if (!file) throw std::runtime_error("query parameter 'file' is missing");
  const std::string target = ctx.query("table").value_or("");
  const AdminTable* table = find_admin_table(target);
  if (!table) throw std::runtime_error("unknown table: '" + target + "'");
  const std::string replace = text::ascii_lower(ctx.query("replace").value_or(""));
  const auto path = uploaded_file(ctx.paths(), *file);

  activities::SqliteActivityWriter records(ctx.db(), ctx.paths());
  DataExporter exporter(ctx.db(), records);
  exporter.connect(path);
  const std::string result = exporter.writeTableData(target, table->fields, replace == "true");
  exporter.close();
  return rest::Response::json_text(202, TableMigrationSerializer::to_json(target, result));
}

}  // namespace vk::system
