// InitDBView: GET /system/init_db/ resets the live database to its starting
// content and removes every trained predictor.
//
//  1. Reads the fixture (fixture.json of the resource directory); a missing
//     or malformed fixture fails before anything is deleted.
//  2. Empties every table of the schema and restarts its id counter (one
//     transaction), then loads the fixture (a second transaction).
//  3. Removes the predictors folder with everything in it (a missing folder
//     counts as removed).
// Answers 202 with the JSON text "success"; any failure answers 500 with a
// JSON text describing it and skips the later steps. Stored copies of
// uploads stay in the media folder. The predictor cache is not touched.
#pragma once

#include <vector>

#include "rest/endpoint.h"

namespace vk::system {

// The tables of the schema, dependants before the rows they refer to.
const std::vector<const char*>& schema_tables();

class InitDBView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::system
