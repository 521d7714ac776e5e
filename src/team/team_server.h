// The collecting server: HTTP on the configured address and port, every path
// under the base path (the watchers' Post_url), each request served with a
// connection of the pool.
//
// Without a session only the log-in protocol answers (account_views.h);
// every other path needs the cookie sessionid of a live session: without it,
// paths under api/ answer 403 and any other path 302 to account/login/.
// Requests that change anything (POST, PUT, PATCH, DELETE) must also send the
// session's CSRF token as X-CSRFToken (else 403). The record endpoints and
// analyses then see only the rows of the session's user (UserRows). The
// desktop program's dashboard, about page and data administration are not
// offered.
//
// Thread rule: start() and stop() from one thread; requests are served on
// the server's own threads.
#pragma once

#include <memory>
#include <string>

#include "team/team_config.h"

namespace vk::team {

class TeamServer {
 public:
  explicit TeamServer(TeamConfig config);
  ~TeamServer();
  TeamServer(const TeamServer&) = delete;
  TeamServer& operator=(const TeamServer&) = delete;

  // Binds the configured address and port (port 0: a free one) and serves on
  // a thread of its own. Throws std::runtime_error when it cannot bind.
  void start();
  // The port bound.
  int port() const;
  // Stops serving and waits for the requests under way.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vk::team
