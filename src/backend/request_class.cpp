#include "backend/request_class.h"

#include <map>

namespace vk::backend {
namespace {

using rest::DbAccess;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Routes whose class is not the one their method gives, whatever the method.
const std::map<std::string, DbAccess>& exceptions() {
  static const std::map<std::string, DbAccess> routes = {
      // GETs that change the database or the uploaded files.
      {"/system/init_db/", DbAccess::kExclusive},
      {"/system/tbmigrate/", DbAccess::kExclusive},
      {"/system/history_clear/", DbAccess::kExclusive},
      // Training reads its learning data, computes for seconds or minutes and
      // stores one record: recording must not wait for it.
      {"/api/AI/create_activity_predictor/", DbAccess::kReadThenWrite},
      // POSTs that only read: a privacy rule tried on the history.
      {"/api/ext/privacy/test/", DbAccess::kRead},
      {"/api/ext/privacy/preview/", DbAccess::kRead},
      // Rewrites the history and then the whole file (VACUUM, log emptied).
      {"/api/ext/privacy/apply/", DbAccess::kExclusive},
  };
  return routes;
}

}  // namespace

DbAccess request_class(const rest::Route& route, const std::string& method) {
  if (auto it = exceptions().find(route.pattern); it != exceptions().end()) return it->second;
  if (method == "GET" || method == "HEAD" || method == "OPTIONS") return DbAccess::kRead;
  return starts_with(route.pattern, "/system/") ? DbAccess::kExclusive : DbAccess::kWrite;
}

}  // namespace vk::backend
