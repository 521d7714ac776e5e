// The collecting server's configuration: one INI file, section [server].
//
//   [server]
//   listen_address = 127.0.0.1      # the address to bind
//   port = 9420
//   base_path = /vx/                # the watchers' Post_url path; ends in "/"
//   database = host=/var/run/postgresql dbname=vekaro   # libpq connection string
//   session_lifetime_hours = 336    # a log-in lasts this long
//   secure_cookies = true           # cookies only over HTTPS (behind a TLS proxy)
//   threads = 16                    # requests served at once (and database connections)
//   behind_proxy = false            # the client's address is the proxy's X-Forwarded-For
//   privacy_rules =                 # a privacy rules file every stored record passes
//
// Every key has the default shown but `database`, which is required.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vk::team {

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TeamConfig {
  std::string listen_address = "127.0.0.1";
  int port = 9420;
  std::string base_path = "/vx/";
  std::string database;
  std::chrono::seconds session_lifetime = std::chrono::hours(336);
  bool secure_cookies = true;
  int threads = 16;
  // Set when a reverse proxy on this host forwards every request and sets
  // X-Forwarded-For to the client's address: the log-in limits then count
  // per client instead of per proxy.
  bool behind_proxy = false;
  // The privacy rules (privacy/rule_book.h: the desktop program's file) that
  // every record a user stores passes; read again when the file changes.
  // Empty: no rules.
  std::filesystem::path privacy_rules;
};

// Reads `path`; throws ConfigError naming the file and the key when the file
// cannot be read, a value does not read, or `database` is missing.
TeamConfig load_team_config(const std::filesystem::path& path);
// The same from the file's text; `origin` names it in messages.
TeamConfig parse_team_config(const std::string& text, const std::string& origin);

// The connection string without its password, for messages and logs.
std::string without_password(const std::string& conninfo);

}  // namespace vk::team
