// A JSON array answer written straight from the rows of one query, so that a
// long list (a year of records) never sits in memory whole.
//
// The query runs on a connection of its own, opened read-only on `db_file`,
// inside a read transaction: the rows come from one snapshot, and neither the
// request's connection nor any lock of the server is held while a slow client
// reads. Rows are written into pieces of at least `piece_size` bytes (the last
// may be shorter), each piece ending after a whole row.
//
// The first piece is written before stream_rows() returns, so that every
// failure of the query itself (a bad statement, a missing or locked file)
// raises here and becomes an ordinary error answer. An array that fits in that
// piece is answered whole, like any other answer. A longer one is answered
// with Response::stream: the producer owns the connection, the statement and
// the row writer, sends the pieces, and closes the connection when it returns,
// also when the client left midway.
//
// Thread rule: the call and the producer may run on different threads, one
// after the other; the producer is called at most once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include "common/sqlite.h"
#include "rest/http.h"
#include "rest/json_writer.h"

namespace vk::rest {

inline constexpr std::size_t kRowPieceSize = 64 * 1024;

// Prepares (and binds) the query on the connection it is given.
using RowQuery = std::function<db::Statement(db::Connection& db)>;
// Writes the current row of the statement as one array element.
using RowWriter = std::function<void(JsonWriter& w, const db::Statement& row)>;

// 200 with the rows of `query` as a JSON array. `query` is used only during
// the call; `write_row` is kept by the producer.
Response stream_rows(const std::filesystem::path& db_file, const RowQuery& query,
                     RowWriter write_row, std::size_t piece_size = kRowPieceSize);

}  // namespace vk::rest
