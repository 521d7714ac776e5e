// Installs the database from the shipped template, carries an older database
// over to the current schema, and installs the audio settings file.
//
// Runs alone on the main thread before anything else opens the database.
// Every failure is raised as BootstrapError (or the SQLite error of the step
// that failed) and ends the program's start-up.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "common/paths.h"

namespace vk::db {
class Connection;
}

namespace vk::bootstrap {

class BootstrapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int CURRENT_SCHEMA_VERSION = 3;

// migrate_db, then migrate_audio_conf; answers true.
bool bootstart(const AppPaths& paths, int schema_version);

// Ensures paths.db() holds a database of `current_schema_version`, in
// write-ahead-log mode (kept in the file) where the file system allows it.
// `now` names the backup of an older file. An existing file is checked first:
// a write that was cut short (a hot journal beside it) is rolled back, as
// SQLite does for any writer (in a write-ahead log such a write is simply
// never read), and a file SQLite cannot read or whose pages
// fail the quick integrity check is refused with BootstrapError and left as
// it is. An older file is folded out of write-ahead-log mode, so that its
// backup is one self-contained file, and carried over into a new file beside
// it ("db.sqlite3.migrating") that replaces it in one rename once complete,
// the old file keeping its backup name: a start cut short during the
// migration leaves the old file in place, and the next start removes the
// unfinished new file and carries the old one over again. A migration that
// fails with an error leaves the old file as its backup and the part carried
// over as the database.
void migrate_db(const AppPaths& paths, int current_schema_version,
                std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Copies the audio settings template when the settings file is missing.
void migrate_audio_conf(const AppPaths& paths);

// The integer value of the "schema_version" row of system_vkmeta; 0 when the
// table, the row or a readable value is missing.
int read_schema_version(db::Connection& connection);

// Moves `path` to "db.bak_<local %Y%m%d_%H%M%S>" in its folder (a free name
// with a suffix when that one is taken) and answers the new path.
std::filesystem::path backup_old_db(const std::filesystem::path& path,
                                    std::chrono::system_clock::time_point now);

std::filesystem::path get_db_path(const AppPaths& paths);
std::filesystem::path get_audio_conf_path(const AppPaths& paths);

}  // namespace vk::bootstrap
