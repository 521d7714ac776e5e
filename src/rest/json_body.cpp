#include "rest/json_body.h"

#include <string>
#include <vector>

#include "rest/errors.h"

namespace vk::rest {
namespace {

// Raised inside the parser to stop it; the value built so far is dropped on
// the way out.
struct OutOfBounds {
  std::string reason;
};

// The library's own value builder (the one Json::parse uses), counting the
// nesting and the values on the way. The library's parser with a callback
// is no substitute: it scans the whole enclosing array after each closed
// element, which makes a long array of objects take quadratic time.
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit BoundedBuilder(Json& result) : Base(result, true) {}

  bool null() { return count() && Base::null(); }
  bool boolean(bool v) { return count() && Base::boolean(v); }
  bool number_integer(Json::number_integer_t v) { return count() && Base::number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return count() && Base::number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) {
    return count() && Base::number_float(v, s);
  }
  bool string(Json::string_t& v) { return count() && Base::string(v); }
  bool binary(Json::binary_t& v) { return count() && Base::binary(v); }
  bool start_object(std::size_t n) {
    members_.push_back(0);
    return open() && Base::start_object(n);
  }
  bool key(Json::string_t& k) {
    if (++members_.back() > kMaxJsonMembers) {
      throw OutOfBounds{"an object with more than " + std::to_string(kMaxJsonMembers) + " members"};
    }
    return Base::key(k);
  }
  bool end_object() {
    --depth_;
    members_.pop_back();
    return Base::end_object();
  }
  bool start_array(std::size_t n) { return open() && Base::start_array(n); }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }

 private:
  bool count() {
    if (++values_ > kMaxJsonValues) {
      throw OutOfBounds{"more than " + std::to_string(kMaxJsonValues) + " values"};
    }
    return true;
  }
  bool open() {
    if (++depth_ > kMaxJsonDepth) {
      throw OutOfBounds{"arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels"};
    }
    return count();
  }

  std::size_t depth_ = 0;
  std::size_t values_ = 0;
  std::vector<std::size_t> members_;  // of each object open, innermost last
};

}  // namespace

Json parse_json_body(std::string_view text) {
  Json result;
  BoundedBuilder builder(result);
  try {
    Json::sax_parse(text, &builder);
  } catch (const OutOfBounds& e) {
    throw ParseError(e.reason);
  } catch (const Json::exception& e) {
    // Also a number beyond the range of a double (out_of_range).
    throw ParseError(e.what());
  }
  return result;
}

}  // namespace vk::rest
