// GET /api/ext/export/: one zip download of all records and the user's
// definitions (system/full_export.h lists its files), named
// "ve-karo-export-YYYYMMDD-HHMMSS.zip" after the time of the display zone.
// The zip is built on disk in the data directory's "exports" folder, then
// sent in pieces; its folder goes once the answer is sent or abandoned.
#pragma once

#include "rest/endpoint.h"

namespace vk::system {

class ExportView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::system
