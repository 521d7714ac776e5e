// The export of everything: all records and the user's definitions as one zip
// file, in forms that this program reads back.
//
//   activities.csv        every window record (blank periods included) in the
//                         file producer's layout, for the activity file import
//   audio_activities.csv  every audio record in the same way (import with the
//                         table "audio"); the import takes the start window
//                         only, the full records are in db.sqlite3
//   definitions.json      perspectives, categories, pairs (categorized
//                         activities) and keywords, each a list of objects
//                         with the columns of its table
//   db.sqlite3            a copy of the whole database, for the database
//                         upload and its table copy
//   README.txt            what each file is and how to read it back
//
// Nothing is held whole in memory: the rows are written to files as they are
// read, the database is copied page by page, and the zip is built from those
// files in a scratch folder and sent from disk.
#pragma once

#include <filesystem>
#include <memory>

#include "common/sqlite.h"

namespace vk::system {

// The file names inside the zip.
inline constexpr const char* kExportActivities = "activities.csv";
inline constexpr const char* kExportAudio = "audio_activities.csv";
inline constexpr const char* kExportDefinitions = "definitions.json";
inline constexpr const char* kExportDatabase = "db.sqlite3";
inline constexpr const char* kExportReadme = "README.txt";

// A zip built in a scratch folder of its own, removed with the object.
class ExportArchive {
 public:
  explicit ExportArchive(std::filesystem::path folder);
  ~ExportArchive();
  ExportArchive(const ExportArchive&) = delete;
  ExportArchive& operator=(const ExportArchive&) = delete;
  std::filesystem::path zip() const { return folder_ / "export.zip"; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// Builds the export of `db` in a new scratch folder under `scratch_root`
// (the folders of exports whose process has ended are removed first). Reads
// `db` in the transaction it is in, so that every file shows one state.
// Throws db::SqliteError, FileError or std::runtime_error (the zip library's
// message); the scratch folder is removed then.
std::unique_ptr<ExportArchive> build_export(db::Connection& db,
                                            const std::filesystem::path& scratch_root);

}  // namespace vk::system
