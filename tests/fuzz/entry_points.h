// The parsers of outside input, each behind one function that takes raw bytes
// as a client or a file would hand them over. The fuzz targets and the corpus
// replay of the test suite feed the same functions, so a corpus entry that
// once crashed a target stays a test of the normal build.
//
// Each function answers the status the server would give for such input:
// 200 for input that reads, 400 for input refused with a clear error, 500 for
// input read into something wrong (a value that does not survive being
// written and read back). Any other exception, and any crash, is a fault.
// Thread rule: one call at a time per process.
#pragma once

#include <string_view>

namespace vk::fuzz {

// A request body read as JSON within the server's bounds, then written out
// again and copied (what an endpoint does with it).
int feed_json_body(std::string_view bytes);

// A query string split and decoded, each value read as the date-time forms
// of the API (query form with and without an offset, ISO input, stored and
// sending forms); a time that reads must be one the store keeps and reads
// back. A refused parameter is a 400 of its endpoint, so this answers 200
// unless a time reads wrong.
int feed_query(std::string_view bytes);

// An activity CSV file imported into a fresh in-memory database; the first
// byte picks window (even) or audio (odd) records.
int feed_csv_import(std::string_view bytes);

// Raw bytes of an HTTP request as they arrive on a connection, read by the
// server library (multipart bodies split into fields and files) and turned
// into the request the endpoints see.
int feed_http_request(std::string_view bytes);

// A settings text read as the INI configuration file, and as a JSON change
// of the audio settings checked as a PUT would be: 200 when either reads.
int feed_settings(std::string_view bytes);

// A database file as a user uploads it, read as the table information and
// the table copy read it: every table they know counted and read in full.
// 200 when every one reads, 400 when the file or any table is refused.
int feed_uploaded_database(std::string_view bytes);

// A window name in COMPOUND_TEXT as an older X11 client stores it, read as
// UTF-8: 200 when all of it reads, 400 when a part was replaced.
int feed_compound_text(std::string_view bytes);

}  // namespace vk::fuzz
