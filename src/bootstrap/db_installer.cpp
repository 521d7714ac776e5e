#include "bootstrap/db_installer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "bootstrap/import_leftovers.h"
#include "bootstrap/migrator.h"
#include "common/files.h"
#include "common/logging.h"
#include "common/sqlite.h"
#include "common/text.h"

namespace vk::bootstrap {
namespace fs = std::filesystem;
namespace {

void copy_template(const fs::path& from, const fs::path& to) {
  if (!fs::is_regular_file(from)) throw BootstrapError("Bundled DB template not found");
  fs::copy_file(from, to, fs::copy_options::none);
}

// A write that was cut short (the program was killed inside a transaction)
// leaves a hot journal beside the file. SQLite rolls it back on the first read
// of a connection that may write; a read-only connection cannot, and answers
// one of these codes instead.
bool needs_rollback(const db::SqliteError& e) {
  return e.code() == SQLITE_READONLY_ROLLBACK || e.code() == SQLITE_READONLY_RECOVERY;
}

void read_schema(db::Connection& c) { c.prepare("SELECT count(*) FROM sqlite_master").step(); }

// Brings the file back to its last committed state when a write was cut
// short. Nothing is written otherwise.
void finish_interrupted_write(const fs::path& path) {
  try {
    auto c = db::Connection::open(path, {.read_only = true});
    read_schema(c);
    return;
  } catch (const db::SqliteError& e) {
    if (!needs_rollback(e)) throw;
  }
  auto c = db::Connection::open(path);  // may write; never creates
  read_schema(c);
  log::get_logger("bootstrap")
      ->warn("{}: the write that was under way when the program ended was rolled back",
             path.string());
}

// Refuses a file that is not an intact database (SQLite cannot read it, or its
// pages fail the quick check, as a file cut short does), without changing it.
void ensure_intact(const fs::path& path) {
  try {
    finish_interrupted_write(path);
    auto c = db::Connection::open(path, {.read_only = true});
    auto st = c.prepare("PRAGMA quick_check");
    std::vector<std::string> problems;
    while (st.step()) problems.push_back(st.get_text(0));
    if (problems != std::vector<std::string>{"ok"}) {
      std::string text;
      for (size_t i = 0; i < problems.size() && i < 3; ++i) text += (i ? "; " : "") + problems[i];
      if (problems.size() > 3) text += "; ...";
      throw db::SqliteError(SQLITE_CORRUPT, "integrity check failed: " + text);
    }
  } catch (const db::SqliteError& e) {
    throw BootstrapError("The database " + path.string() + " cannot be read (" + e.what() +
                         "). It was left untouched; move it away or restore a backup to start.");
  }
}

std::string journal_mode(db::Connection& c, const char* mode) {
  auto st = c.prepare(std::string("PRAGMA journal_mode = ") + mode);
  return st.step() ? text::ascii_lower(st.get_text(0)) : std::string();
}

// The live database keeps a write-ahead log: readers then see a committed
// state without waiting for a writer, and a writer does not wait for them.
// The mode is kept in the file, so every later connection uses it. A file
// system without the shared memory it needs keeps the rollback journal: the
// server is then slower beside long reads, never wrong.
void use_write_ahead_log(const fs::path& path) {
  auto c = db::Connection::open(path);
  const std::string mode = journal_mode(c, "WAL");
  if (mode != "wal") {
    log::get_logger("bootstrap")
        ->warn("{}: no write-ahead log (journal mode {}); writes wait for long reads",
               path.string(), mode);
  }
}

// Folds a write-ahead log into the file and goes back to a rollback journal,
// so that the file alone holds every committed write and can be moved.
void leave_write_ahead_log(const fs::path& path) {
  auto c = db::Connection::open(path);
  journal_mode(c, "DELETE");
}

int open_and_read_version(const fs::path& path) {
  auto c = db::Connection::open(path, {.read_only = true});
  return read_schema_version(c);
}

// "db.bak_<local %Y%m%d_%H%M%S>" beside `path`, with a suffix when that name
// is taken: backups are never overwritten.
fs::path free_backup_name(const fs::path& path, std::chrono::system_clock::time_point now) {
  std::time_t tt = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &tm);
  fs::path target = path.parent_path() / ("db.bak_" + std::string(stamp));
  for (int i = 1; fs::exists(target); ++i) {
    target = path.parent_path() / ("db.bak_" + std::string(stamp) + "_" + std::to_string(i));
  }
  return target;
}

// Where a carried-over database is built, beside the database.
fs::path building_path(const fs::path& db_path) {
  fs::path p = db_path;
  p += ".migrating";
  return p;
}

// A database file and the files SQLite keeps beside it.
void remove_database_file(const fs::path& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    fs::path p = path;
    p += suffix;
    fs::remove(p);
  }
}

// Flushes a folder's entries (a rename in it) to the disk.
void sync_folder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The backup of the old database: a second name for the file itself, or a
// copy where the file system has no links. A backup that an earlier start,
// cut short, already made of this very file is used again.
fs::path keep_backup(const fs::path& db_path, std::chrono::system_clock::time_point now) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(db_path.parent_path())) {
    if (e.path().filename().string().rfind("db.bak_", 0) == 0 &&
        fs::equivalent(e.path(), db_path, ec)) {
      return e.path();
    }
  }
  const fs::path named = free_backup_name(db_path, now);
  fs::create_hard_link(db_path, named, ec);
  if (ec) {
    fs::copy_file(db_path, named);
    const int fd = ::open(named.c_str(), O_RDONLY);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  sync_folder(db_path.parent_path());
  return named;
}

// Carries the older database at db_path over to the current schema. The new
// database is built beside it and takes its place in one rename once it is
// complete, so a start cut short at any moment (a kill, a power cut) leaves
// the old file as it was, and the next start carries it over again from the
// beginning. A migration that fails with an error leaves what the error left:
// the old file moved to its backup, the part carried over as the database.
void carry_over(const AppPaths& paths, int old, int current,
                std::chrono::system_clock::time_point now) {
  const fs::path db_path = paths.db();
  const fs::path building = building_path(db_path);
  if (!fs::is_regular_file(paths.template_db())) {
    backup_old_db(db_path, now);
    throw BootstrapError("Bundled DB template not found");
  }
  copy_template(paths.template_db(), building);
  try {
    MigratorManager::getMigrator(old, current)->migrate(db_path, building);
  } catch (...) {
    backup_old_db(db_path, now);
    fs::rename(building, db_path);
    throw;
  }
  leave_write_ahead_log(building);  // the file alone holds every row
  keep_backup(db_path, now);
  fs::rename(building, db_path);
  sync_folder(db_path.parent_path());
}

}  // namespace

fs::path get_db_path(const AppPaths& paths) { return paths.db(); }
fs::path get_audio_conf_path(const AppPaths& paths) { return paths.audio_settings(); }

int read_schema_version(db::Connection& connection) {
  try {
    auto st = connection.prepare(
        "SELECT \"value\" FROM \"system_vkmeta\" WHERE \"key\" = 'schema_version' ORDER BY \"id\" "
        "LIMIT 1");
    if (!st.step()) return 0;
    std::string text = st.get_text(0);
    size_t pos = 0;
    int v = std::stoi(text, &pos);
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    return pos == text.size() ? v : 0;
  } catch (...) {
    return 0;
  }
}

fs::path backup_old_db(const fs::path& path, std::chrono::system_clock::time_point now) {
  const fs::path target = free_backup_name(path, now);
  fs::rename(path, target);
  return target;
}

void migrate_db(const AppPaths& paths, int current, std::chrono::system_clock::time_point now) {
  fs::create_directories(paths.data_dir);
  const fs::path db_path = paths.db();
  if (!fs::exists(db_path)) {
    std::cout << "tmp DB path = " << paths.template_db().string() << std::endl;
    copy_template(paths.template_db(), db_path);
    use_write_ahead_log(db_path);
    return;
  }
  // A carried-over database that a start cut short was still building.
  remove_database_file(building_path(db_path));
  ensure_intact(db_path);
  const int old = open_and_read_version(db_path);
  std::cout << "old:" << old << " new:" << current << std::endl;
  if (old == current) {
    use_write_ahead_log(db_path);
    return;
  }
  if (old > current) throw BootstrapError("DB version is newer than application");
  // The backup is the file itself: nothing of it may stay in a log.
  leave_write_ahead_log(db_path);
  carry_over(paths, old, current, now);
  use_write_ahead_log(db_path);
}

void migrate_audio_conf(const AppPaths& paths) {
  fs::create_directories(paths.config_dir());
  // Writes cut short by a crash: the files they were to replace are intact.
  remove_stale_temp_files(paths.config_dir());
  remove_stale_temp_files(paths.data_dir);
  if (fs::exists(paths.audio_settings())) return;
  if (!fs::is_regular_file(paths.audio_settings_template())) {
    throw BootstrapError("audio_settings template not found");
  }
  fs::copy_file(paths.audio_settings_template(), paths.audio_settings());
}

bool bootstart(const AppPaths& paths, int schema_version) {
  migrate_db(paths, schema_version);
  clear_import_leftovers(paths);
  migrate_audio_conf(paths);
  return true;
}

}  // namespace vk::bootstrap
