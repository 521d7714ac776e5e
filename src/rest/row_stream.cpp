#include "rest/row_stream.h"

#include <memory>
#include <optional>
#include <utility>

namespace vk::rest {
namespace {

// Everything a streamed array reads from. Members are destroyed in reverse
// order: the statement before the transaction before the connection.
struct RowStream {
  RowStream(db::Connection connection, RowWriter writer)
      : db(std::move(connection)), write_row(std::move(writer)) {}

  // Appends rows until the text holds at least `piece_size` bytes or the rows
  // run out, closing the array after the last.
  void fill(std::size_t piece_size) {
    while (w.str().size() < piece_size) {
      if (!rows->step()) {
        w.end_array();
        finished = true;
        return;
      }
      write_row(w, *rows);
    }
  }

  db::Connection db;
  std::optional<db::Transaction> snapshot;
  std::optional<db::Statement> rows;
  RowWriter write_row;
  JsonWriter w;
  bool finished = false;
};

}  // namespace

Response stream_rows(const std::filesystem::path& db_file, const RowQuery& query,
                     RowWriter write_row, std::size_t piece_size) {
  auto s = std::make_shared<RowStream>(db::Connection::open(db_file, {.read_only = true}),
                                       std::move(write_row));
  // A deferred read transaction: the first step takes the snapshot.
  s->snapshot.emplace(s->db, /*immediate=*/false);
  s->rows.emplace(query(s->db));
  s->w.reserve(piece_size + piece_size / 4);
  s->w.begin_array();
  s->fill(piece_size);
  if (s->finished) return Response::json_text(200, s->w.take());

  return Response::json_stream(
      200, [s = std::move(s), piece_size](const BodySink& sink) mutable -> bool {
        // The producer holds the only reference: leaving it, by any path,
        // closes the statement and the connection at once.
        const std::shared_ptr<RowStream> own = std::move(s);
        if (!own) return false;
        for (;;) {
          if (!sink(own->w.str())) return false;
          if (own->finished) return true;
          own->w.clear_text();
          own->fill(piece_size);
        }
      });
}

}  // namespace vk::rest
