// The upload store: uploaded files kept in the media folder of the resource
// directory (served under /media/), and the rule that lets a request name one
// of them by its path on the server.
//
// Stored names are the uploaded names made safe (see get_valid_filename); a
// name already taken, or longer than kMaxStoredName characters (or
// kMaxStoredNameBytes bytes), gets "_" and seven random letters and digits
// before its extension, the part before the extension shortened to make room.
// A stored copy is always found again through its stored name, relative to
// the media folder.
//
// Thread rule: one store per request; files are created exclusively, so two
// stores never write the same file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "rest/http.h"

namespace vk::activities {

// The greatest number of characters of a stored name.
inline constexpr std::size_t kMaxStoredName = 100;
// The greatest number of bytes of a stored name: what a file name may hold on
// common file systems. A long name in a script of three-byte letters reaches
// it before 100 characters.
inline constexpr std::size_t kMaxStoredNameBytes = 255;

// A name from which no stored name can be made ("", "..", an extension longer
// than kMaxStoredName allows).
class UnusableFileName : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The last path component of `name` (after "/" or "\"), with blanks at both
// ends removed, the remaining blanks turned into "_", and every character
// other than a letter, a digit (of any script), "_", "-" or "." dropped.
// Throws UnusableFileName when the result is "", "." or "..".
std::string get_valid_filename(std::string_view name);

// `name` split before its extension: the last "." that is not part of the
// leading dots ("a.tar.gz" -> "a.tar" + ".gz", ".profile" -> ".profile" + "").
std::pair<std::string, std::string> split_extension(const std::string& name);

class UploadStore {
 public:
  // `media_dir` is created when a file is first saved.
  explicit UploadStore(std::filesystem::path media_dir);

  // Writes `content` under a free stored name derived from `file_name` and
  // answers that name. Throws UnusableFileName, or std::runtime_error when
  // the file cannot be written (nothing is left behind then).
  std::string save(std::string_view file_name, std::string_view content);
  // The same for an uploaded file under its uploaded name: a file spooled to
  // disk while it arrived is moved there (renamed within one file system),
  // never read into memory.
  std::string save(const rest::UploadedFile& file);

  // The stored copy `stored_name` (relative to the media folder).
  std::filesystem::path path_of(const std::string& stored_name) const;
  const std::filesystem::path& media_dir() const { return media_dir_; }

 private:
  // Asks `create` for the stored file under a free name derived from
  // `file_name`; `create` answers false when that name is taken.
  std::string save_as(std::string_view file_name,
                      const std::function<bool(const std::filesystem::path&)>& create);
  std::string random_suffix();
  std::filesystem::path media_dir_;
  std::mt19937 random_;
};

// The path under which a stored copy is served: "/media/" and the stored name
// percent-encoded.
std::string media_path(const std::string& stored_name);

// The real path of `file` when it names an existing regular file inside
// `media_dir` once every link and ".." is resolved; nothing otherwise. A
// relative `file` is taken relative to the media folder. Never creates
// anything.
std::optional<std::filesystem::path> media_file(const std::filesystem::path& media_dir,
                                                const std::string& file);

}  // namespace vk::activities
