#include "activities/viewset/file_upload_view.h"

#include <spdlog/spdlog.h>

#include <system_error>

#include "activities/modules/activity_file_import.h"
#include "activities/modules/upload_store.h"
#include "activities/serializers/file_update_history_serializers.h"
#include "activities/storage/sqlite_activity_writer.h"
#include "common/files.h"
#include "common/logging.h"
#include "common/sqlite.h"
#include "common/text.h"
#include "rest/errors.h"

namespace vk::activities {
namespace fs = std::filesystem;

namespace {

// The length of the history's `status` column.
constexpr std::size_t kMaxStatusChars = 128;

void set_status(db::Connection& db, std::int64_t id, const std::string& status) {
  auto st = db.prepare("UPDATE " + db::quote_ident(kFileUpdateHistoryTable) +
                       " SET \"status\" = ? WHERE \"id\" = ?");
  st.bind_all(status, id);
  st.run();
}

void remove_copy(const fs::path& copy) {
  auto log = log::server_logger("server.activities");
  SPDLOG_LOGGER_INFO(log, "delete file {}", copy.string());
  std::error_code ec;
  if (fs::exists(copy, ec)) {
    SPDLOG_LOGGER_INFO(log, "removing {}", copy.string());
    fs::remove(copy, ec);
  }
}

}  // namespace

rest::Response FileUploadView::get(rest::RequestContext& ctx) {
  return rest::Response::json_text(200, FileUpdateHistoryReadSerializer::list_json(ctx));
}

rest::Response FileUploadView::post(rest::RequestContext& ctx) {
  UploadForm form = FileUpdateHistoryWriteSerializer::validate(ctx);

  UploadStore store(ctx.paths().media_dir());
  std::string stored_name;
  try {
    stored_name = store.save(*form.file);
  } catch (const UnusableFileName& e) {
    throw rest::ValidationError(Json{{"contents", Json::array({e.what()})}});
  }
  auto& db = ctx.db();
  const std::int64_t id = FileUpdateHistoryWriteSerializer::insert(db, form, stored_name);
  std::string answer = FileUpdateHistoryWriteSerializer::to_json(ctx, id);

  const fs::path copy = store.path_of(stored_name);
  const ImportKind kind =
      ctx.query("table") == "audio" ? ImportKind::kAudioActivity : ImportKind::kActivity;
  ImportResult result;
  try {
    // mapped, not read: an upload may be hundreds of megabytes
    const MappedFile text(copy);
    SqliteActivityWriter writer(db, ctx.paths());
    result = import_activity_file(db, writer, text.bytes(), kind);
  } catch (const std::exception& e) {
    // A failed import ends as a finished one does: with a final status and
    // without its copy, which nothing would ever remove.
    set_status(
        db, id,
        std::string(text::first_chars("import failed: " + std::string(e.what()), kMaxStatusChars)));
    remove_copy(copy);
    throw;
  }
  set_status(db, id, "imported (skip " + std::to_string(result.skipped) + " rows)");
  remove_copy(copy);
  return rest::Response::json_text(201, std::move(answer));
}

}  // namespace vk::activities
