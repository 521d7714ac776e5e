#include "team/client_address.h"

#include <arpa/inet.h>

#include <string_view>

#include "common/text.h"

namespace vk::team {
namespace {

bool is_ip_address(const std::string& text) {
  unsigned char buf[sizeof(struct in6_addr)];
  return ::inet_pton(AF_INET, text.c_str(), buf) == 1 ||
         ::inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

}  // namespace

std::string client_address(const rest::Request& request, bool behind_proxy) {
  if (!behind_proxy) return request.remote_address;
  const std::string* last = nullptr;
  for (const auto& [name, value] : request.headers) {
    if (text::ascii_lower(name) == "x-forwarded-for") last = &value;
  }
  if (last == nullptr) return request.remote_address;
  std::string_view hops = *last;
  const std::size_t comma = hops.rfind(',');
  if (comma != std::string_view::npos) hops.remove_prefix(comma + 1);
  const std::string hop(text::trim_ascii(hops));
  return is_ip_address(hop) ? hop : request.remote_address;
}

}  // namespace vk::team
