// The record endpoints of one record kind, on a collection path P:
//   GET P            all records, ascending id, not paged
//   POST P           create one record from a JSON object           201
//   GET P<id>/       one record; 404 when missing or not a number
//   PUT P<id>/       replace (every required member)                  200
//   PATCH P<id>/     change the members sent                          200
//   DELETE P<id>/    delete, dependants with it                       204
// The routes come from record_routes(); the item route's segment is "pk".
#pragma once

#include <cstdint>
#include <string>

#include "rest/endpoint.h"
#include "rest/record_kind.h"
#include "rest/record_serializer.h"
#include "rest/route_table.h"

namespace vk::rest {

class RecordViewSet : public ApiView {
 public:
  explicit RecordViewSet(const RecordKind& kind) : serializer_(kind) {}

 protected:
  Response get(RequestContext& ctx) override;
  Response post(RequestContext& ctx) override;
  Response put(RequestContext& ctx) override;
  Response patch(RequestContext& ctx) override;
  Response del(RequestContext& ctx) override;

  // Steps a kind may replace.
  virtual Response list(RequestContext& ctx);
  virtual Response retrieve(RequestContext& ctx, std::int64_t id);
  virtual Response create(RequestContext& ctx);
  virtual Response update(RequestContext& ctx, std::int64_t id, bool partial);
  virtual Response destroy(RequestContext& ctx, std::int64_t id);
  virtual std::string list_order() const { return "\"id\""; }

  // The id of the path's record; NotFound when it is not a number or no
  // record has it.
  std::int64_t object_id(RequestContext& ctx) const;
  // 200/201 with the stored record `id`.
  Response stored(RequestContext& ctx, int status, std::int64_t id) const;

  const RecordSerializer serializer_;
};

// Adds the collection route `collection` and its item route.
template <typename ViewSet>
void add_record_routes(RouteTable& table, const std::string& collection) {
  table.add<ViewSet>(collection, {"GET", "POST"});
  table.add<ViewSet>(collection + "<id:pk>/", {"GET", "PUT", "PATCH", "DELETE"});
}

}  // namespace vk::rest
