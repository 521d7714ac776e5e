#include "privacy/rule_book.h"

#include <map>
#include <stdexcept>
#include <system_error>

#include "common/files.h"
#include "common/logging.h"

namespace vk::privacy {

RuleBook read_rule_book(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  const std::string text = read_file(path);
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("rules") ||
      !json["rules"].is_array()) {
    throw std::runtime_error("not a privacy rule file: " + path.string());
  }
  RuleBook book;
  for (const auto& item : json["rules"]) {
    PrivacyRule rule = rule_from_json(item);
    if (!item.contains("id") || !item["id"].is_number_integer()) {
      throw std::runtime_error("a privacy rule without an id in " + path.string());
    }
    rule.id = item["id"].get<std::int64_t>();
    book.next_id = std::max(book.next_id, rule.id + 1);
    book.rules.push_back(std::move(rule));
  }
  if (auto it = json.find("next_id"); it != json.end() && it->is_number_integer()) {
    book.next_id = std::max(book.next_id, it->get<std::int64_t>());
  }
  return book;
}

void write_rule_book(const std::filesystem::path& path, const RuleBook& book) {
  Json rules = Json::array();
  for (const auto& rule : book.rules) rules.push_back(to_json(rule));
  std::filesystem::create_directories(path.parent_path());
  write_file_atomic(path, Json{{"next_id", book.next_id}, {"rules", rules}}.dump(2),
                    FileAccess::kOwnerOnly);
}

RuleSource::RuleSource(std::filesystem::path path)
    : path_(std::move(path)), current_(std::make_shared<RuleSet>()) {}

RuleSource::Stamp RuleSource::stamp() const {
  Stamp s;
  std::error_code ec;
  auto status = std::filesystem::status(path_, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return s;
  s.exists = true;
  s.time = std::filesystem::last_write_time(path_, ec);
  s.size = std::filesystem::file_size(path_, ec);
  return s;
}

std::shared_ptr<const RuleSet> RuleSource::rules() {
  const Stamp now = stamp();
  std::lock_guard lock(mutex_);
  if (loaded_ && *loaded_ == now) return current_;
  loaded_ = now;
  try {
    current_ = std::make_shared<RuleSet>(read_rule_book(path_).rules);
  } catch (const std::exception& e) {
    log::get_logger("privacy")->error("the privacy rules cannot be read, the last ones stay: {}",
                                      e.what());
  }
  return current_;
}

RuleBook RuleSource::book() const { return read_rule_book(path_); }

void RuleSource::store(const RuleBook& book) {
  auto rules = std::make_shared<RuleSet>(book.rules);  // refuses an unusable rule first
  std::lock_guard lock(mutex_);
  write_rule_book(path_, book);
  loaded_ = stamp();
  current_ = std::move(rules);
}

RuleSource& rule_source(const std::filesystem::path& path) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::unique_ptr<RuleSource>> sources;
  std::lock_guard lock(mutex);
  auto& source = sources[path.lexically_normal()];
  if (!source) source = std::make_unique<RuleSource>(path);
  return *source;
}

}  // namespace vk::privacy
