// A process started by a parent that holds a SignalWaiter inherits its
// blocked SIGINT and SIGTERM; a child that should end on them like any
// program calls this first.
#pragma once

namespace vk::shell {

void unblock_quit_signals();

}  // namespace vk::shell
