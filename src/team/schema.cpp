#include "team/schema.h"

#include <string>
#include <vector>

namespace vk::team {
namespace {

// An arbitrary key for pg_advisory_xact_lock, the same in every server.
constexpr const char* kMigrationLock = "742201";

// Step i brings the schema from version i to version i + 1.
const std::vector<std::string>& steps() {
  static const std::vector<std::string> all = {
      R"sql(
CREATE TABLE vk_meta (key text PRIMARY KEY, value text NOT NULL);
CREATE TABLE vk_user (
  id bigserial PRIMARY KEY,
  name varchar(150) NOT NULL UNIQUE,
  password_hash text NOT NULL,
  created timestamptz NOT NULL DEFAULT now());
CREATE TABLE vk_session (
  token_hash text PRIMARY KEY,
  user_id bigint NOT NULL REFERENCES vk_user(id) ON DELETE CASCADE,
  csrf_token text NOT NULL,
  expires timestamptz NOT NULL);
CREATE INDEX vk_session_user ON vk_session (user_id);
CREATE TABLE vk_user_settings (
  user_id bigint PRIMARY KEY REFERENCES vk_user(id) ON DELETE CASCADE,
  audio_settings text NOT NULL);
CREATE TABLE activities_activity (
  id bigserial PRIMARY KEY,
  user_id bigint NOT NULL REFERENCES vk_user(id) ON DELETE CASCADE,
  start_time timestamptz NOT NULL,
  duration bigint NOT NULL,
  distance_x double precision NOT NULL,
  distance_y double precision NOT NULL,
  strokes bigint NOT NULL,
  scrolls bigint NOT NULL,
  app varchar(128) NOT NULL,
  title varchar(256) NOT NULL,
  UNIQUE (user_id, start_time));
CREATE TABLE activities_audioactivity (
  id bigserial PRIMARY KEY,
  user_id bigint NOT NULL REFERENCES vk_user(id) ON DELETE CASCADE,
  start_time timestamptz NOT NULL,
  end_time timestamptz NOT NULL,
  duration bigint NOT NULL,
  start_app varchar(128) NOT NULL,
  start_title varchar(256) NOT NULL,
  longest_app varchar(128),
  longest_title varchar(256),
  another_app varchar(128),
  another_title varchar(256),
  selected bigint NOT NULL DEFAULT 0,
  show_policy bigint NOT NULL DEFAULT 0,
  UNIQUE (user_id, start_time),
  UNIQUE (user_id, end_time));
)sql",
  };
  return all;
}

}  // namespace

SchemaTooNew::SchemaTooNew(int found, int known)
    : std::runtime_error("the database's schema is version " + std::to_string(found) +
                         ", newer than this program's (" + std::to_string(known) +
                         "): run a ve-karo-server of that version or later"),
      found_(found) {}

int schema_version(pg::Connection& c) {
  auto has = c.exec("SELECT to_regclass('vk_meta') IS NOT NULL");
  if (has.text(0, 0) != "t") return 0;
  auto r = c.exec("SELECT value FROM vk_meta WHERE key = 'schema_version'");
  if (r.rows() == 0) return 0;
  return static_cast<int>(r.int64(0, 0));
}

int migrate_schema(pg::Connection& c) {
  int found = -1;
  for (;;) {
    pg::Transaction tx(c);
    c.exec(std::string("SELECT pg_advisory_xact_lock(") + kMigrationLock + ")");
    const int version = schema_version(c);
    if (found < 0) found = version;
    if (version > kSchemaVersion) throw SchemaTooNew(version, kSchemaVersion);
    if (version == kSchemaVersion) return found;
    c.exec_script(steps()[version]);
    c.exec(
        "INSERT INTO vk_meta (key, value) VALUES ('schema_version', $1) "
        "ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value",
        {std::to_string(version + 1)});
    tx.commit();
  }
}

}  // namespace vk::team
