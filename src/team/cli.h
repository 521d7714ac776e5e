// The command line of ve-karo-server:
//
//   ve-karo-server [--config FILE]                  serve until SIGINT or SIGTERM
//   ve-karo-server [--config FILE] user add NAME    create an account
//   ve-karo-server [--config FILE] user passwd NAME set a new password (ends the user's sessions)
//   ve-karo-server [--config FILE] user remove NAME delete the account and all its records
//
// FILE defaults to /etc/ve-karo/server.ini. Passwords are read from the
// terminal without echo (asked twice), or as one line from standard input
// when that is not a terminal. Every command first creates or migrates the
// schema, and refuses with a message and exit code 1 when PostgreSQL cannot
// be reached or holds a newer schema.
#pragma once

namespace vk::team {

int run_cli(int argc, char** argv);

}  // namespace vk::team
