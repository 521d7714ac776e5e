#include "system/export_view.h"

#include <date/tz.h>
#include <chrono>
#include <fstream>
#include <memory>

#include "common/datetime.h"
#include "common/files.h"
#include "system/full_export.h"

namespace vk::system {
namespace {

std::string file_name_at(Instant at) {
  const auto now = std::chrono::floor<std::chrono::seconds>(at);
  const auto local = date::make_zoned(display_zone(), now).get_local_time();
  return date::format("ve-karo-export-%Y%m%d-%H%M%S.zip", local);
}

}  // namespace

rest::Response ExportView::get(rest::RequestContext& ctx) {
  std::shared_ptr<system::ExportArchive> archive =
      system::build_export(ctx.db(), ctx.paths().data_dir / "exports");
  rest::Response r;
  r.status = 200;
  r.content_type = "application/zip";
  r.headers.emplace_back("Content-Disposition",
                         "attachment; filename=\"" + file_name_at(ctx.clock().now()) + "\"");
  r.headers.emplace_back("Cache-Control", "no-store");
  r.stream = [archive](const rest::BodySink& sink) {
    std::ifstream in(archive->zip(), std::ios::binary);
    if (!in) throw FileError("cannot read " + archive->zip().string());
    std::string piece(1 << 16, '\0');
    while (in) {
      in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
      const auto n = static_cast<size_t>(in.gcount());
      if (n == 0) break;
      if (!sink(std::string_view(piece.data(), n))) return false;
    }
    return true;
  };
  return r;
}

}  // namespace vk::system
