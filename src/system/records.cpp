#include "system/records.h"

namespace vk::system {

using namespace vk::rest;

const RecordKind& db_update_history_kind() {
  static const RecordKind kind{kDBUpdateHistoryTable,
                               "db update history",
                               {
                                   text_field("fileName", 128),
                                   datetime_field("uploadTime"),
                                   text_field("status", 128),
                               }};
  return kind;
}

const RecordKind& vk_meta_kind() {
  static const RecordKind kind{kVkMetaTable,
                               "vk meta",
                               {
                                   id_field(),
                                   text_field("key", 64),
                                   text_field("value", 64),
                               }};
  return kind;
}

}  // namespace vk::system
