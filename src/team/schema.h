// The collecting server's tables in PostgreSQL, created and brought up to
// date by the server at its start.
//
// One schema for every user: the accounts (vk_user), their log-in sessions
// (vk_session), their audio settings (vk_user_settings) and the two record
// tables, activities_activity and activities_audioactivity, each row with the
// user_id of its owner; start times are unique per user.
// The schema's version is kept in vk_meta ('schema_version'); each migration
// step runs in one transaction with the version it reaches.
#pragma once

#include <stdexcept>

#include "team/pg/pg.h"

namespace vk::team {

// The version this program creates and understands.
inline constexpr int kSchemaVersion = 1;

// The database holds a schema of a later program.
class SchemaTooNew : public std::runtime_error {
 public:
  SchemaTooNew(int found, int known);
  int found() const { return found_; }

 private:
  int found_;
};

// The version of the schema in the database; 0 when it has none yet.
int schema_version(pg::Connection& c);

// Brings the schema to kSchemaVersion, under a lock of the database so that
// two servers starting at once do not both migrate. Answers the version it
// found. Throws SchemaTooNew, without changing anything, when the database's
// version is newer; PgError when a step fails (that step is rolled back).
int migrate_schema(pg::Connection& c);

}  // namespace vk::team
