// A settings file: one JSON object in a file, read whole, merged member by
// member and written back whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/json.h"

namespace vk::activities {

// The parsed content of `path`, or nothing when the file is missing,
// unreadable or not JSON (the reason then goes to *error).
std::optional<Json> read_settings_file(const std::filesystem::path& path, std::string* error);

// Sets each member of `changes` on `settings`, in the order of `changes`: an
// existing key keeps its place, a new key is appended.
void merge_settings(Json& settings, const Json& changes);

// The file text: four blanks per level, "key": value, non-ASCII as \u escapes,
// key order kept, no final line break.
std::string settings_text(const Json& settings);

// Replaces the file with settings_text(settings); crash-safe.
void write_settings_file(const std::filesystem::path& path, const Json& settings);

}  // namespace vk::activities
