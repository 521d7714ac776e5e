#include "system/table_list.h"

#include "activities/storage/tables.h"

namespace vk::system {
namespace {

CopyField id() { return {"id", "id", CopyRule::kId, {}}; }
CopyField plain(const char* name) { return {name, name, CopyRule::kPlain, {}}; }
CopyField time(const char* name) { return {name, name, CopyRule::kDateTime, {}}; }
CopyField optional_time(const char* name) { return {name, name, CopyRule::kOptionalDateTime, {}}; }
CopyField boolean(const char* name) { return {name, name, CopyRule::kBoolean, {}}; }
CopyField reference(const char* name, const char* parent_table) {
  return {name, std::string(name) + "_id", CopyRule::kReference, parent_table};
}

}  // namespace

const std::vector<AdminTable>& admin_tables() {
  static const std::vector<AdminTable> tables = {
      {.name = "activities.Activity",
       .table = activities::kActivityTable,
       .fields = {id(), time("start_time"), plain("duration"), plain("distance_x"),
                  plain("distance_y"), plain("strokes"), plain("scrolls"), plain("app"),
                  plain("title")}},
      {.name = "activities.Perspective",
       .table = activities::kPerspectiveTable,
       .children = "2-3-4",
       .replace = true,
       .modified = true,
       .fields = {id(), plain("name"), plain("color"), plain("use_def_color"),
                  plain("categorize_model"), plain("index")}},
      {.name = "activities.Category",
       .table = activities::kCategoryTable,
       .parents = "1",
       .children = "3-4",
       .replace = true,
       .modified = true,
       .fields = {id(), plain("name"), plain("color"),
                  reference("perspective", activities::kPerspectiveTable), plain("index")}},
      {.name = "activities.CategorizedKeyWord",
       .table = activities::kCategorizedKeyWordTable,
       .parents = "1-2",
       .replace = true,
       .fields = {id(), plain("word"), boolean("positive"),
                  reference("category", activities::kCategoryTable)}},
      {.name = "activities.CategorizedActivity",
       .table = activities::kCategorizedActivityTable,
       .parents = "1-2",
       .replace = true,
       .fields = {id(), plain("app"), plain("title"),
                  reference("category", activities::kCategoryTable)}},
      {.name = "activities.AudioActivity",
       .table = activities::kAudioActivityTable,
       .fields = {id(), time("start_time"), time("end_time"), plain("duration"), plain("start_app"),
                  plain("start_title"), plain("longest_app"), plain("longest_title"),
                  plain("another_app"), plain("another_title"), plain("selected"),
                  plain("show_policy")}},
      {.name = "activities.ActivityPredictor",
       .table = activities::kPredictorTable,
       .fields = {id(), plain("p_id"), plain("name"), time("created_dtime"), plain("num_of_labels"),
                  plain("num_of_learning_data"), plain("score"), boolean("using"),
                  optional_time("data_start"), optional_time("data_end")}},
      {.name = "activities.SystemSettings",
       .table = activities::kSystemSettingsTable,
       .replace = true,
       .fields = {id(), plain("role"), plain("audio_activity_policy"), plain("duration_threshold"),
                  plain("strokes_threshold"), plain("distance_threshold")}},
  };
  return tables;
}

const AdminTable* find_admin_table(const std::string& name) {
  for (const auto& t : admin_tables()) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace vk::system
