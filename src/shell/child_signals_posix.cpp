#include "shell/child_signals.h"

#include <pthread.h>
#include <signal.h>

namespace vk::shell {

void unblock_quit_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace vk::shell
