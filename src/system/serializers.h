// The JSON shapes of data administration.
//
// DatabaseUploadSerializer: fileName, uploadTime, contents, status.
//   In: a multipart form, `contents` being the file (not empty, its name at
//   most 100 characters); texts not blank, at most 128 characters; uploadTime
//   a record date-time. All required unless partial.
//   Out: uploadTime in the record form, contents the absolute URL of the
//   stored copy. No id.
// DatabaseUploadResultSerializer: path (at most 128 characters), f_id.
// DatabaseInfoSerializer: name, count, parents, children, replace.
// TableMigrationSerializer: target, result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activities/serializers/upload_form.h"

namespace vk::db {
class Connection;
}
namespace vk::rest {
class RequestContext;
}

namespace vk::system {

struct AdminTable;

class DatabaseUploadSerializer {
 public:
  // Raises rest::ValidationError.
  static activities::UploadForm validate(rest::RequestContext& ctx, bool partial);
  // Stores a new record; answers its id.
  static std::int64_t insert(db::Connection& db, const activities::UploadForm& form,
                             const std::string& stored_name);
  // Changes the members sent (and the stored copy's name when given).
  static void update(db::Connection& db, std::int64_t id, const activities::UploadForm& form,
                     const std::optional<std::string>& stored_name);
  // The record `id`; nothing when it does not exist.
  static std::optional<std::string> to_json(rest::RequestContext& ctx, std::int64_t id);
  // Every record, ascending id.
  static std::string list_json(rest::RequestContext& ctx);
};

class DatabaseUploadResultSerializer {
 public:
  // Raises rest::ValidationError under `path` when it is longer than 128
  // characters.
  static std::string to_json(const std::string& path, std::int64_t f_id);
};

struct DatabaseInfo {
  const AdminTable* table;
  std::int64_t count;
};

class DatabaseInfoSerializer {
 public:
  static std::string to_json(const std::vector<DatabaseInfo>& tables);
};

class TableMigrationSerializer {
 public:
  static std::string to_json(const std::string& target, const std::string& result);
};

}  // namespace vk::system
