#include "team/cli.h"

#include <signal.h>
#include <spdlog/spdlog.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "team/accounts.h"
#include "team/pg/pg.h"
#include "team/schema.h"
#include "team/team_config.h"
#include "team/team_server.h"

namespace vk::team {
namespace {

constexpr const char* kDefaultConfig = "/etc/ve-karo/server.ini";

int usage() {
  std::cerr << "usage: ve-karo-server [--config FILE] [user add|remove|passwd NAME]\n";
  return 2;
}

std::optional<std::string> read_line_quietly(const std::string& prompt) {
  const bool tty = isatty(STDIN_FILENO);
  termios old{};
  if (tty) {
    std::cerr << prompt << std::flush;
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  const bool got = static_cast<bool>(std::getline(std::cin, line));
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::cerr << "\n";
  }
  if (!got) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> read_new_password() {
  auto first = read_line_quietly("new password: ");
  if (!first) return std::nullopt;
  if (isatty(STDIN_FILENO)) {
    auto again = read_line_quietly("the same again: ");
    if (!again || *again != *first) {
      std::cerr << "ve-karo-server: the two passwords differ\n";
      return std::nullopt;
    }
  }
  return first;
}

// Connects and brings the schema up to date; prints why not and answers
// nothing when that fails.
std::optional<pg::Connection> open_database(const TeamConfig& config) {
  std::optional<pg::Connection> c;
  try {
    c.emplace(pg::Connection::open(config.database));
  } catch (const pg::PgError& e) {
    std::cerr << "ve-karo-server: PostgreSQL is unreachable (" << without_password(config.database)
              << "): " << e.what() << "\n";
    return std::nullopt;
  }
  try {
    const int found = migrate_schema(*c);
    if (found != kSchemaVersion) {
      spdlog::info("schema migrated from version {} to {}", found, kSchemaVersion);
    }
  } catch (const SchemaTooNew& e) {
    std::cerr << "ve-karo-server: " << e.what() << "\n";
    return std::nullopt;
  } catch (const pg::PgError& e) {
    std::cerr << "ve-karo-server: the schema could not be created or migrated: " << e.what()
              << "\n";
    return std::nullopt;
  }
  return c;
}

int user_command(const TeamConfig& config, const std::string& verb, const std::string& name) {
  auto c = open_database(config);
  if (!c) return 1;
  try {
    if (verb == "add" || verb == "passwd") {
      if (auto problem = check_user_name(name); problem && verb == "add") {
        std::cerr << "ve-karo-server: " << *problem << "\n";
        return 1;
      }
      auto password = read_new_password();
      if (!password) {
        std::cerr << "ve-karo-server: no password given\n";
        return 1;
      }
      if (verb == "add") {
        add_user(*c, name, *password);
        std::cout << "user " << name << " added\n";
      } else {
        set_password(*c, name, *password);
        std::cout << "password of " << name << " changed; their sessions have ended\n";
      }
    } else if (verb == "remove") {
      remove_user(*c, name);
      std::cout << "user " << name << " removed with all their records\n";
    } else {
      return usage();
    }
  } catch (const AccountError& e) {
    std::cerr << "ve-karo-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int serve(const TeamConfig& config) {
  if (!open_database(config)) return 1;
  // SIGINT and SIGTERM are taken by sigwait below, on this thread only.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  TeamServer server(config);
  try {
    server.start();
  } catch (const std::exception& e) {
    std::cerr << "ve-karo-server: " << e.what() << "\n";
    return 1;
  }
  std::cout << "ve-karo-server: serving http://" << config.listen_address << ":" << server.port()
            << config.base_path << std::endl;
  int sig = 0;
  sigwait(&stop_signals, &sig);
  spdlog::info("stopping on signal {}", sig);
  server.stop();
  return 0;
}

}  // namespace

int run_cli(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string config_path = kDefaultConfig;
  if (args.size() >= 2 && args[0] == "--config") {
    config_path = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    usage();
    return 0;
  }
  TeamConfig config;
  try {
    init_crypto();
    config = load_team_config(config_path);
  } catch (const std::exception& e) {
    std::cerr << "ve-karo-server: " << e.what() << "\n";
    return 1;
  }
  if (args.empty()) return serve(config);
  if (args.size() == 3 && args[0] == "user") return user_command(config, args[1], args[2]);
  return usage();
}

}  // namespace vk::team
