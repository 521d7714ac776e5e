// The create and update steps of a record viewset on a body that the caller
// has already passed through the privacy rules.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"
#include "rest/endpoint.h"
#include "rest/record_serializer.h"

namespace vk::activities {

// 201 with the record created from `body`, in one transaction.
rest::Response screened_create(rest::RequestContext& ctx, const rest::RecordSerializer& serializer,
                               const Json& body);
// 200 with record `id` replaced (or changed, `partial`) from `body`.
rest::Response screened_update(rest::RequestContext& ctx, const rest::RecordSerializer& serializer,
                               std::int64_t id, bool partial, const Json& body);

// For a change that sends one member of an (app, title) pair: adds the other
// from the stored row `id` of `table`, so that the rules see the whole window.
void complete_pairs(db::Connection& db, const std::string& table, std::int64_t id, Json& body,
                    const std::vector<std::pair<const char*, const char*>>& pairs);

}  // namespace vk::activities
