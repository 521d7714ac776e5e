#include "patterns/keyword_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <utf8proc.h>

#include <cstdlib>
#include <stdexcept>

namespace vk::patterns {
namespace {

std::string normalise(std::string_view text, utf8proc_option_t options) {
  utf8proc_uint8_t* out = nullptr;
  auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                        static_cast<utf8proc_ssize_t>(text.size()), &out,
                        static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE));
  if (n < 0) return std::string(text);  // not UTF-8: left as it is
  std::string result(reinterpret_cast<char*>(out), static_cast<size_t>(n));
  std::free(out);
  return result;
}

std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) s.push_back('|');
    s += appendCCString(words[i]);
  }
  return s;
}

}  // namespace

std::string to_nfc(std::string_view text) { return normalise(text, UTF8PROC_COMPOSE); }
std::string to_nfd(std::string_view text) { return normalise(text, UTF8PROC_DECOMPOSE); }

std::string appendCCString(std::string_view word) {
  std::string nfc = to_nfc(word), nfd = to_nfd(word);
  return nfc == nfd ? nfc : nfc + "|" + nfd;
}

std::string getNegativeRegex(const std::vector<std::string>& words) {
  return words.empty() ? std::string() : "(?!.*(" + joined(words) + "))";
}

std::string getPositiveRegex(const std::vector<std::string>& words) {
  return words.empty() ? std::string() : ".*(" + joined(words) + ")";
}

std::optional<std::string> getRegex(const std::vector<std::string>& positive_words,
                                    const std::vector<std::string>& negative_words) {
  if (positive_words.empty() && negative_words.empty()) return std::nullopt;
  return "^" + getNegativeRegex(negative_words) + getPositiveRegex(positive_words) + ".*$";
}

struct Regex::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
};

Regex::Regex(const std::string& pattern) : impl_(std::make_unique<Impl>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  impl_->code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  if (!impl_->code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    throw std::runtime_error("invalid keyword pattern '" + pattern + "' at " +
                             std::to_string(offset) + ": " + reinterpret_cast<char*>(message));
  }
  pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter
  impl_->data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  impl_->context = pcre2_match_context_create(nullptr);
  if (!impl_->data || !impl_->context) {
    if (impl_->data) pcre2_match_data_free(impl_->data);
    if (impl_->context) pcre2_match_context_free(impl_->context);
    pcre2_code_free(impl_->code);
    throw std::runtime_error("no memory for a keyword pattern");
  }
  pcre2_set_match_limit(impl_->context, kMatchLimit);
  pcre2_set_depth_limit(impl_->context, kDepthLimit);
}

Regex::~Regex() {
  if (impl_->context) pcre2_match_context_free(impl_->context);
  if (impl_->data) pcre2_match_data_free(impl_->data);
  if (impl_->code) pcre2_code_free(impl_->code);
}

Match Regex::match(std::string_view text) const {
  int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                       impl_->data, impl_->context);
  if (rc >= 0) return Match::kYes;
  if (rc == PCRE2_ERROR_NOMATCH) return Match::kNo;
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
      rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    return Match::kTooCostly;
  }
  PCRE2_UCHAR message[256];
  pcre2_get_error_message(rc, message, sizeof message);
  throw std::runtime_error(std::string("keyword match failed: ") +
                           reinterpret_cast<char*>(message));
}

}  // namespace vk::patterns
