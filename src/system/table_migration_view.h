// TableMigrationView: GET /system/tbmigrate/?file=PATH&table=NAME&replace=BOOL
//
// Copies the table NAME (a dotted name of admin_tables()) from the uploaded
// database file PATH into the live database with DataExporter; `replace` is
// true when it reads "true" in any letter case. Answers 202 with {"target",
// "result"}, also when the copy ends with an error result.
// A missing `file` or an unknown `table` is an unexpected failure (500);
// a `file` that is not an existing file inside the media folder answers 400
// with a `detail`. The uploaded file is opened read-only.
#pragma once

#include "rest/endpoint.h"

namespace vk::system {

class TableMigrationView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::system
