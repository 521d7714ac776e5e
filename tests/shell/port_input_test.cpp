#include "shell/port_input.h"

#include <gtest/gtest.h>

namespace vk::shell {
namespace {

TEST(PortInput, AcceptsOnlyWholeNumbersFrom1024To65535) {
  struct Case {
    const char* text;
    std::optional<int> port;
  };
  const Case cases[] = {
      {"9417", 9417},   {" 1024 ", 1024},
      {"65535", 65535}, {"+2000", 2000},
      {"1023", {}},     {"80", {}},
      {"65536", {}},    {"70000", {}},
      {"-9417", {}},    {"", {}},
      {"94a7", {}},     {"9417.0", {}},
      {"１２３４", {}}, {"99999999999999999999", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto check = check_port_input(c.text);
    EXPECT_EQ(check.port, c.port);
    EXPECT_EQ(check.refusal.empty(), c.port.has_value());
  }
}

TEST(PortInput, DialogTexts) {
  EXPECT_EQ(port_dialog_title(), "Ve-Karo : ポート競合");
  EXPECT_EQ(port_dialog_message(9416),
            "ポート 9416 番は既に他のアプリケーションで使用されています。\n\n"
            "使用する新しいポート番号（1024-65535）を入力してください:");
}

TEST(PortInput, TheChildsAnswerSurvivesTheTrip) {
  EXPECT_EQ(parse_port_answer(port_answer_text(9417)), 9417);
  EXPECT_EQ(port_answer_text(std::nullopt), "");
  EXPECT_EQ(parse_port_answer(""), std::nullopt);
  EXPECT_EQ(parse_port_answer("garbage\n"), std::nullopt);
}

}  // namespace
}  // namespace vk::shell
