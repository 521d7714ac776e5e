// DatabaseInfoView: GET /system/dbinfo/[?file=PATH]
//
// Counts the rows of each table of admin_tables() in the database file
// `file`, or in the live database when `file` is absent, and answers the
// tables counted in list order with their names, counts, parents, children
// and proposed `replace`. A table the file lacks, or whose count fails, is
// left out and reported on standard output as "<path>:<name> error <message>".
//
// `file` must name an existing file inside the media folder (an uploaded
// copy); anything else answers 400 with a `detail`. The file is opened
// read-only and nothing is ever created beside it.
#pragma once

#include "rest/endpoint.h"

namespace vk::system {

class DatabaseInfoView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::system
