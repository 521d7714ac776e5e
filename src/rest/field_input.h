// How one member of a request is read into a stored value, with the messages
// of each refusal. Pure functions; no database access.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.h"
#include "common/sqlite.h"
#include "rest/record_kind.h"

namespace vk::rest {

// A stored value, or the message that refuses the member.
struct FieldInput {
  std::optional<db::Value> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

// Reads a member that was sent (possibly null) by the rules of `field`.
FieldInput read_member(const Field& field, const Json& member);

// Whole numbers: JSON integers, numbers without fraction, numeric texts.
std::optional<std::int64_t> read_whole_number(const Json& member);
// Numbers: JSON numbers and numeric texts; never NaN or infinite.
std::optional<double> read_number(const Json& member);
// Texts: strings, and numbers as their decimal text; blanks at both ends removed.
std::optional<std::string> read_text(const Json& member);

// The name of a JSON value's type as the messages write it ("list", "str", ...).
std::string type_name(const Json& j);

namespace messages {
inline constexpr const char* kRequired = "この項目は必須です。";
inline constexpr const char* kNull = "この項目はnullにできません。";
inline constexpr const char* kBlank = "この項目は空にできません。";
inline constexpr const char* kInteger = "有効な整数を入力してください。";
inline constexpr const char* kNumber = "有効な数値を入力してください。";
inline constexpr const char* kText = "有効な文字列を入力してください。";
inline constexpr const char* kBoolean = "有効な真偽値を入力してください。";
inline constexpr const char* kNullCharacter = "Null文字は使用できません。";
inline constexpr const char* kDateTime =
    "日時の形式が違います。以下のどれかの形式にしてください: "
    "YYYY-MM-DDThh:mm[:ss[.uuuuuu]][+HH:MM|-HH:MM|Z]。";
std::string max_length(int n);
std::string min_value(std::int64_t n);
std::string max_value(std::int64_t n);
std::string unique(const std::string& field, const std::string& kind);
std::string missing_parent(const std::string& pk);
std::string wrong_pk_type(const Json& j);
std::string not_an_object(const Json& j);
}  // namespace messages

}  // namespace vk::rest
