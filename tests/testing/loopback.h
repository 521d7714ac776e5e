// A client socket to a port of 127.0.0.1, for tests that speak to a server
// byte by byte.
#pragma once

namespace vk::testing {

// A connected socket, or -1 when nothing listens there. The caller closes it.
int connect_loopback(int port);

}  // namespace vk::testing
