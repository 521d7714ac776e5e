// The one validation of a record body against its kind, shared by the
// program's own server and the collecting server: which members are
// required, how each is read (field_input.h), the references and uniqueness
// asked of the store the kind lives in, and the values a create stores for
// members left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/sqlite.h"
#include "rest/record_kind.h"

namespace vk::rest {

// Validated values to store, by field, in the kind's field order.
struct RecordValues {
  std::vector<std::pair<const Field*, db::Value>> values;
  const db::Value* get(const std::string& name) const;
  void set(const Field* field, db::Value v);
};

// What the checks of a record ask of the store its kind lives in.
class RecordLookup {
 public:
  virtual ~RecordLookup() = default;
  // Whether a stored record of `kind` other than `except` holds `value` in
  // the column of `field`.
  virtual bool taken(const RecordKind& kind, const Field& field, const db::Value& value,
                     std::optional<std::int64_t> except) = 0;
  // Whether the table that `field` refers to holds the row `value`.
  virtual bool parent_exists(const Field& field, const db::Value& value) = 0;
};

// The member errors of `data` as a record of `kind` ({} when valid); fills
// *out with the members sent when valid. `partial`: only the members sent are
// read (a change); `instance_id`: the record being changed, left out of the
// uniqueness checks.
Json check_record(const RecordKind& kind, const Json& data, bool partial,
                  std::optional<std::int64_t> instance_id, RecordLookup& lookup, RecordValues* out);

// What a create stores for a member left out: the field's default, or null.
db::Value default_of(const Field& field);
// What a create stores for `field`: the value sent, else default_of().
db::Value value_for_insert(const Field& field, const RecordValues& values);

}  // namespace vk::rest
