// The starting rows of a database: fixture.json of the resource directory.
//
// Format: one JSON object whose members name tables, parents before children;
// each holds an array of row objects mapping column names to values. Rows keep
// their ids. A row whose id is taken replaces the row there.
#pragma once

#include <filesystem>

#include "common/json.h"

namespace vk::db {
class Connection;
}

namespace vk::system {

// Inserts the fixture's rows inside the caller's transaction, if any.
// Throws on a malformed fixture or a refused row.
void load_fixture(db::Connection& connection, const Json& fixture);

// Reads and parses the fixture file; throws on a missing or malformed file.
Json read_fixture(const std::filesystem::path& path);

}  // namespace vk::system
