#include "system/init_db_view.h"

#include <filesystem>

#include "activities/records.h"
#include "activities/serializers/file_update_history_serializers.h"
#include "activities/user_def_records.h"
#include "common/sqlite.h"
#include "rest/request_context.h"
#include "system/fixture.h"
#include "system/records.h"

namespace vk::system {
namespace fs = std::filesystem;

const std::vector<const char*>& schema_tables() {
  static const std::vector<const char*> tables = {activities::kCategorizedActivityTable,
                                                  activities::kCategorizedKeyWordTable,
                                                  activities::kCategorizedActivityEvalTable,
                                                  activities::kCategoryTable,
                                                  activities::kPerspectiveTable,
                                                  activities::kActivityTable,
                                                  activities::kAudioActivityTable,
                                                  activities::kPredictorTable,
                                                  activities::kSystemSettingsTable,
                                                  activities::kFileUpdateHistoryTable,
                                                  kDBUpdateHistoryTable,
                                                  kVkMetaTable};
  return tables;
}

rest::Response InitDBView::get(rest::RequestContext& ctx) {
  try {
    const Json fixture = read_fixture(ctx.paths().fixture());
    auto& db = ctx.db();
    {
      db::Transaction tx(db);
      for (const char* table : schema_tables()) db.exec("DELETE FROM " + db::quote_ident(table));
      if (db.table_exists("sqlite_sequence")) {
        auto st = db.prepare("DELETE FROM sqlite_sequence WHERE name = ?");
        for (const char* table : schema_tables()) {
          st.reset();
          st.bind(1, table);
          st.run();
        }
      }
      tx.commit();
    }
    {
      db::Transaction tx(db);
      load_fixture(db, fixture);
      tx.commit();
    }
  } catch (const std::exception& e) {
    return rest::Response::json(500, Json(e.what()));
  }
  try {
    fs::remove_all(ctx.paths().predictors_dir());
  } catch (const std::exception& e) {
    return rest::Response::json(500, Json(e.what()));
  }
  return rest::Response::json(202, Json("success"));
}

}  // namespace vk::system
