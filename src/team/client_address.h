// Which address a log-in is counted against.
//
// Directly, the connection's other end. Behind the TLS proxy every
// connection comes from the proxy, so there the client is the address the
// proxy itself put last in X-Forwarded-For: the one hop the server can
// trust. Earlier elements are what the client sent and may be anything.
//
// Pure; safe from any thread.
#pragma once

#include <string>

#include "rest/http.h"

namespace vk::team {

// `request`'s client: with `behind_proxy`, the last element of its last
// X-Forwarded-For header when that is an IP address; otherwise (no header,
// or not an address) the connection's address.
std::string client_address(const rest::Request& request, bool behind_proxy);

}  // namespace vk::team
