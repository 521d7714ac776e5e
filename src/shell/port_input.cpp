#include "shell/port_input.h"

#include "common/text.h"

namespace vk::shell {
namespace {

// A whole number written with ASCII digits and an optional sign; nothing on
// anything else or on overflow.
std::optional<long long> whole_number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size() || s.size() - i > 12) return std::nullopt;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return s[0] == '-' ? -v : v;
}

}  // namespace

std::string port_dialog_title() { return "Ve-Karo : ポート競合"; }

std::string port_dialog_message(int current_port) {
  return "ポート " + std::to_string(current_port) +
         " 番は既に他のアプリケーションで使用されています。\n\n"
         "使用する新しいポート番号（1024-65535）を入力してください:";
}

PortInputCheck check_port_input(const std::string& text) {
  auto v = whole_number(std::string(text::trim_ascii(text)));
  if (!v) return {std::nullopt, "整数を入力してください。"};
  if (*v < kMinPortInput || *v > kMaxPortInput) {
    return {std::nullopt, "1024 から 65535 までの値を入力してください。"};
  }
  return {static_cast<int>(*v), {}};
}

std::string port_answer_text(std::optional<int> port) {
  return port ? std::to_string(*port) + "\n" : std::string();
}

std::optional<int> parse_port_answer(const std::string& output) {
  auto check = check_port_input(output);
  return check.port;
}

}  // namespace vk::shell
