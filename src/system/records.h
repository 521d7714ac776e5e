// The stored records of data administration.
//
// DBUpdateHistory (system_dbupdatehistory): one uploaded database file:
//   fileName, uploadTime, contents (the stored copy's name, relative to the
//   media folder), status. Every member comes from the client.
// VkMeta (system_vkmeta): facts about the database file itself as key/value
//   texts; the first row with key "schema_version" holds the schema version.
#pragma once

#include "rest/record_kind.h"

namespace vk::system {

inline constexpr const char* kDBUpdateHistoryTable = "system_dbupdatehistory";
inline constexpr const char* kVkMetaTable = "system_vkmeta";
inline constexpr const char* kSchemaVersionKey = "schema_version";

// The members of the upload form other than the file: fileName, uploadTime,
// status.
const rest::RecordKind& db_update_history_kind();

// VkMeta: id, key (up to 64 characters), value (up to 64 characters).
const rest::RecordKind& vk_meta_kind();

}  // namespace vk::system
