#include "rest/field_input.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/datetime.h"
#include "common/text.h"
#include "rest/json_writer.h"

namespace vk::rest {
namespace {

std::optional<std::int64_t> parse_int_text(std::string_view s) {
  s = text::trim_ascii(s);
  // "12.0" and "12." count as 12, as a whole number written with a zero fraction.
  if (auto dot = s.find('.'); dot != std::string_view::npos) {
    if (s.find_first_not_of('0', dot + 1) != std::string_view::npos) return std::nullopt;
    s = s.substr(0, dot);
  }
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> parse_double_text(std::string_view s) {
  s = text::trim_ascii(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

FieldInput refuse(std::string message) { return FieldInput{std::nullopt, std::move(message)}; }
FieldInput accept(db::Value v) { return FieldInput{std::move(v), {}}; }

}  // namespace

std::string type_name(const Json& j) {
  switch (j.type()) {
    case Json::value_t::array:
      return "list";
    case Json::value_t::object:
      return "dict";
    case Json::value_t::string:
      return "str";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::number_float:
      return "float";
    case Json::value_t::null:
      return "NoneType";
    default:
      return "int";
  }
}

std::optional<std::int64_t> read_whole_number(const Json& m) {
  if (m.is_number_integer()) {
    if (m.is_number_unsigned() &&
        m.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return m.get<std::int64_t>();
  }
  if (m.is_number_float()) {
    double d = m.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  if (m.is_string()) return parse_int_text(m.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<double> read_number(const Json& m) {
  if (m.is_number()) {
    double d = m.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
  }
  if (m.is_string()) return parse_double_text(m.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::string> read_text(const Json& m) {
  if (m.is_string()) return std::string(text::trim(m.get_ref<const std::string&>()));
  if (m.is_number_integer()) return m.dump();
  if (m.is_number_float()) {
    std::string out;
    append_json_double(out, m.get<double>());
    return out;
  }
  return std::nullopt;
}

FieldInput read_member(const Field& f, const Json& m) {
  if (m.is_null()) return f.nullable ? accept(nullptr) : refuse(messages::kNull);
  switch (f.type) {
    case FieldType::kInteger:
    case FieldType::kForeignKey: {
      auto v = read_whole_number(m);
      if (!v) {
        return refuse(f.type == FieldType::kForeignKey ? messages::wrong_pk_type(m)
                                                       : messages::kInteger);
      }
      if (f.min_value && *v < *f.min_value) return refuse(messages::min_value(*f.min_value));
      if (f.max_value && *v > *f.max_value) return refuse(messages::max_value(*f.max_value));
      return accept(*v);
    }
    case FieldType::kReal: {
      auto v = read_number(m);
      if (!v) return refuse(messages::kNumber);
      return accept(*v);
    }
    case FieldType::kText: {
      auto v = read_text(m);
      if (!v) return refuse(messages::kText);
      if (v->find('\0') != std::string::npos) return refuse(messages::kNullCharacter);
      if (v->empty() && !f.allow_blank) return refuse(messages::kBlank);
      if (f.max_length > 0 && text::count_chars(*v) > static_cast<size_t>(f.max_length)) {
        return refuse(messages::max_length(f.max_length));
      }
      return accept(std::move(*v));
    }
    case FieldType::kDateTime: {
      if (!m.is_string()) return refuse(messages::kDateTime);
      auto t = parse_iso_input(m.get_ref<const std::string&>());
      if (!t) return refuse(messages::kDateTime);
      return accept(format_stored(*t));
    }
    case FieldType::kBoolean: {
      if (m.is_boolean()) return accept(std::int64_t{m.get<bool>() ? 1 : 0});
      if (m.is_number()) {
        double d = m.get<double>();
        if (d == 1) return accept(std::int64_t{1});
        if (d == 0) return accept(std::int64_t{0});
      }
      if (m.is_string()) {
        const std::string& s = m.get_ref<const std::string&>();
        for (const char* t : {"t", "T", "y", "Y", "yes", "Yes", "YES", "true", "True", "TRUE", "on",
                              "On", "ON", "1"}) {
          if (s == t) return accept(std::int64_t{1});
        }
        for (const char* t : {"f", "F", "n", "N", "no", "No", "NO", "false", "False", "FALSE",
                              "off", "Off", "OFF", "0"}) {
          if (s == t) return accept(std::int64_t{0});
        }
      }
      return refuse(messages::kBoolean);
    }
  }
  return refuse(messages::kText);
}

namespace messages {
std::string max_length(int n) {
  return "この項目が" + std::to_string(n) + "文字より長くならないようにしてください。";
}
std::string min_value(std::int64_t n) { return std::to_string(n) + "以上の値を入力してください。"; }
std::string max_value(std::int64_t n) { return std::to_string(n) + "以下の値を入力してください。"; }
std::string unique(const std::string& field, const std::string& kind) {
  std::string f = field;
  for (auto& c : f) {
    if (c == '_') c = ' ';
  }
  return "この " + f + " を持った " + kind + " が既に存在します。";
}
std::string missing_parent(const std::string& pk) {
  return "無効な主キー \"" + pk + "\" です - オブジェクトは存在しません。";
}
std::string wrong_pk_type(const Json& j) {
  return "不正な型です。主キーの値を期待しましたが、" + type_name(j) + " が送られました。";
}
std::string not_an_object(const Json& j) {
  return "無効なデータです。dictionaryを期待されていましたが、" + type_name(j) + "が送られました。";
}
}  // namespace messages

}  // namespace vk::rest
