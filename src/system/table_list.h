// The tables that data administration reports and copies, in the order the
// dashboard shows them (positions count from 0):
//
//   0 activities.Activity             parents -    children -      replace no
//   1 activities.Perspective          parents -    children 2-3-4  replace yes
//   2 activities.Category             parents 1    children 3-4    replace yes
//   3 activities.CategorizedKeyWord   parents 1-2  children -      replace yes
//   4 activities.CategorizedActivity  parents 1-2  children -      replace yes
//   5 activities.AudioActivity        parents -    children -      replace no
//   6 activities.ActivityPredictor    parents -    children -      replace no
//   7 activities.SystemSettings       parents -    children -      replace yes
//
// Each entry also lists its record's fields in the physical column order of
// its table, with how a copied value is read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vk::system {

enum class CopyRule {
  kId,                // copied when replacing, else left to the live database
  kPlain,             // copied unchanged
  kDateTime,          // a stored date-time text, required
  kOptionalDateTime,  // a stored date-time text or null
  kBoolean,           // 1 is true, anything else false
  kReference,         // the id of a live parent row, looked up
};

struct CopyField {
  std::string name;    // the record's field ("perspective")
  std::string column;  // the live column ("perspective_id")
  CopyRule rule = CopyRule::kPlain;
  std::string parent_table;  // kReference
};

struct AdminTable {
  std::string name;   // dotted record name, "activities.Category"
  std::string table;  // "activities_category"
  std::optional<std::string> parents, children;
  bool replace = false;  // the value the dashboard proposes
  // Older files may lack the last field (`index`).
  bool modified = false;
  std::vector<CopyField> fields;
};

const std::vector<AdminTable>& admin_tables();

// The entry of a dotted name; nothing for any other name.
const AdminTable* find_admin_table(const std::string& name);

}  // namespace vk::system
