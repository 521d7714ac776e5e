// DataExporter: copies one table of an uploaded database file into the live
// database, record by record, so that the live rules (uniqueness, references)
// hold for every copied row.
//
//   DataExporter exporter(live);
//   exporter.connect(uploaded_path);
//   std::string result = exporter.writeTableData("activities.Category",
//                                                table->fields, true);
//   exporter.close();
//
// The result text is "Complete", "Error : attribute length not match", or
// "Error : " with the kind and message of the failure that stopped the copy.
// A replace (and every copy of the settings) is all or nothing: when it fails
// the live table is as it was. An append keeps the rows inserted before the
// failure.
// Belongs to one thread; `live` must outlive the exporter and must not be
// inside a transaction.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "activities/storage/activity_writer.h"
#include "system/table_list.h"
#include "system/uploaded_database.h"

namespace vk::system {

inline constexpr const char* kCopyComplete = "Complete";
inline constexpr const char* kLengthMismatch = "Error : attribute length not match";

class DataExporter {
 public:
  // Rows of the window and audio tables are stored through `records`, a
  // writer on `live`, which applies the privacy rules; it must outlive the
  // exporter.
  DataExporter(db::Connection& live, activities::ActivityWriter& records)
      : live_(live), records_(records) {}

  // Opens the uploaded file read-only; throws db::SqliteError.
  void connect(const std::filesystem::path& db_file);

  // Copies the table of `target` (a dotted name of admin_tables()) whose
  // fields are `attributes`, in column order.
  //  1. The live settings rows are always deleted first; other tables only
  //     when `replace_flag`, a perspective or category taking its dependants.
  //     The deletion is undone when the copy fails.
  //  2. Rows are read by position; a modified table's rows may lack `index`
  //     (it becomes null), any other column count ends the copy.
  //  3. `id` is kept when `replace_flag`, otherwise the live database gives
  //     the next one; date-times are re-read in either stored form;
  //     references must name a live parent; booleans are 1 or not.
  // Throws std::invalid_argument for an unknown target; everything else
  // ends in the result text.
  std::string writeTableData(const std::string& target, const std::vector<CopyField>& attributes,
                             bool replace_flag);

  void close();

 private:
  void delete_live_rows(const AdminTable& table);
  db::Connection& live_;
  activities::ActivityWriter& records_;
  std::optional<UploadedDatabase> uploaded_;
};

}  // namespace vk::system
