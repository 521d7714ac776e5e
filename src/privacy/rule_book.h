// The stored privacy rules: one JSON file in the data directory
// (AppPaths::privacy_rules()), written only by the server and read by the
// server and by every watcher, embedded or stand-alone, before they store or
// write a record.
//
//   {"next_id": 3, "rules": [{"id": 1, ...}, {"id": 2, ...}]}
//
// RuleSource keeps the compiled rules of one file and reloads them when the
// file changes (its modification time or size), so a watcher in another
// process follows the server's changes at its next record. Within one process
// every user of a file shares one RuleSource (rule_source()), and a write
// through it is seen at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "privacy/privacy_rule.h"
#include "privacy/rule_set.h"

namespace vk::privacy {

struct RuleBook {
  std::vector<PrivacyRule> rules;  // in matching order
  std::int64_t next_id = 1;
};

// The rules of `path`; none when the file does not exist. Throws
// std::runtime_error for a file that cannot be read or is not a rule book.
RuleBook read_rule_book(const std::filesystem::path& path);
// Writes `book` to `path` in one piece (readable by the owner only),
// creating its folder.
void write_rule_book(const std::filesystem::path& path, const RuleBook& book);

// Thread-safe.
class RuleSource {
 public:
  explicit RuleSource(std::filesystem::path path);

  // The current rules. A file that cannot be read keeps the last rules read
  // (none at first) and is logged once per change of the file.
  std::shared_ptr<const RuleSet> rules();
  // The stored book, read afresh; throws as read_rule_book.
  RuleBook book() const;
  // Writes `book` and makes it the current rules. Throws InvalidInput for an
  // unusable rule (nothing is written then) and what write_rule_book throws.
  void store(const RuleBook& book);

  const std::filesystem::path& path() const { return path_; }

 private:
  struct Stamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool exists = false;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  Stamp stamp() const;

  const std::filesystem::path path_;
  std::mutex mutex_;
  std::optional<Stamp> loaded_;             // guarded by mutex_
  std::shared_ptr<const RuleSet> current_;  // guarded by mutex_
};

// The process's one RuleSource for `path` (created on first use).
RuleSource& rule_source(const std::filesystem::path& path);

}  // namespace vk::privacy
