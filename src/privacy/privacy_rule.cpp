#include "privacy/privacy_rule.h"

#include <stdexcept>

#include "common/errors.h"
#include "common/text.h"
#include "patterns/keyword_pattern.h"

namespace vk::privacy {
namespace {

void read_text(const Json& body, const char* member, std::string& out) {
  auto it = body.find(member);
  if (it == body.end()) return;
  if (!it->is_string()) throw InvalidInput(std::string(member) + " は文字列で指定してください。");
  out = it->get<std::string>();
}

void check_pattern(const std::string& pattern, const char* what) {
  if (pattern.empty()) return;
  try {
    patterns::Regex regex(*patterns::getRegex({pattern}, {}));
  } catch (const std::exception&) {
    throw InvalidInput(std::string(what) + "のパターンが正しくありません: " +
                       std::string(text::first_chars(pattern, 64)));
  }
}

void check_text(const std::string& value, const char* what) {
  if (value.size() > kMaxRuleText) {
    throw InvalidInput(std::string(what) + "が長すぎます (" + std::to_string(kMaxRuleText) +
                       " バイトまで)。");
  }
  if (!text::is_valid_utf8(value) || value.find('\0') != std::string::npos) {
    throw InvalidInput(std::string(what) + "に使えない文字が含まれています。");
  }
}

}  // namespace

const char* action_name(Action action) { return action == Action::kOmit ? "omit" : "redact"; }

Json to_json(const PrivacyRule& rule) {
  return Json{{"id", rule.id},
              {"name", rule.name},
              {"app_pattern", rule.app_pattern},
              {"title_pattern", rule.title_pattern},
              {"action", action_name(rule.action)},
              {"replacement", rule.replacement},
              {"enabled", rule.enabled}};
}

PrivacyRule rule_from_json(const Json& body, PrivacyRule base) {
  if (!body.is_object()) throw InvalidInput("ルールは JSON オブジェクトで送ってください。");
  read_text(body, "name", base.name);
  read_text(body, "app_pattern", base.app_pattern);
  read_text(body, "title_pattern", base.title_pattern);
  read_text(body, "replacement", base.replacement);
  if (auto it = body.find("action"); it != body.end()) {
    if (*it == "omit") {
      base.action = Action::kOmit;
    } else if (*it == "redact") {
      base.action = Action::kRedact;
    } else {
      throw InvalidInput("action は \"omit\" か \"redact\" で指定してください。");
    }
  }
  if (auto it = body.find("enabled"); it != body.end()) {
    if (!it->is_boolean()) throw InvalidInput("enabled は true か false で指定してください。");
    base.enabled = it->get<bool>();
  }
  check_rule(base);
  return base;
}

void check_rule(const PrivacyRule& rule) {
  check_text(rule.name, "名前");
  check_text(rule.app_pattern, "アプリケーション");
  check_text(rule.title_pattern, "タイトル");
  check_text(rule.replacement, "置き換える文字");
  if (rule.app_pattern.empty() && rule.title_pattern.empty()) {
    throw InvalidInput("アプリケーションかタイトルのパターンを少なくとも一つ指定してください。");
  }
  if (rule.replacement.empty()) throw InvalidInput("置き換える文字を指定してください。");
  check_pattern(rule.app_pattern, "アプリケーション");
  check_pattern(rule.title_pattern, "タイトル");
}

}  // namespace vk::privacy
