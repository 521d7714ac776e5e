#include "bootstrap/port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "common/files.h"
#include "common/json.h"
#include "common/logging.h"

namespace vk::bootstrap {
namespace {

auto logger() { return log::get_logger("bootstrap.GetServerPort"); }

}  // namespace

PortUnavailableError::PortUnavailableError(int port, const std::filesystem::path& port_file)
    : std::runtime_error(
          "port " + std::to_string(port) +
          " on 127.0.0.1 is already in use; choose a free port in " + port_file.string() +
          " (for example {\"port\": " + std::to_string(port + 1) + "}) and start again"),
      port_(port) {}

std::optional<int> HeadlessPortPrompt::ask_new_port(int current_port) {
  throw PortUnavailableError(current_port, port_file_);
}

int load_port(const std::filesystem::path& port_file) {
  try {
    auto j = Json::parse(read_file(port_file));
    if (!j.is_object()) return DEFAULT_PORT;
    auto it = j.find("port");
    if (it == j.end() || !it->is_number_integer()) return DEFAULT_PORT;
    auto v = it->get<long long>();
    return v >= 1 && v <= 65535 ? static_cast<int>(v) : DEFAULT_PORT;
  } catch (...) {
    return DEFAULT_PORT;
  }
}

void save_port(const std::filesystem::path& port_file, int port) {
  try {
    write_file_atomic(port_file, "{\"port\": " + std::to_string(port) + "}");
  } catch (const std::exception& e) {
    logger()->warn("設定の保存に失敗しました: {}", e.what());
  }
}

bool can_bind(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The server binds with address reuse, and so must this test: without it the
  // server's own connections of the last run, still in TIME_WAIT for a minute,
  // make a free port look taken. A socket that listens on the port still
  // fails the bind.
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

std::optional<int> check_port(int port, const std::filesystem::path& port_file,
                              PortPrompt& prompt) {
  while (!can_bind(port)) {
    auto answer = prompt.ask_new_port(port);
    if (!answer) return std::nullopt;
    port = *answer;
    save_port(port_file, port);
  }
  return port;
}

std::optional<int> get_server_port(const std::filesystem::path& port_file, PortPrompt& prompt) {
  auto port = check_port(load_port(port_file), port_file, prompt);
  if (!port) logger()->warn("ポート選択がキャンセルされたため、終了します。");
  return port;
}

}  // namespace vk::bootstrap
