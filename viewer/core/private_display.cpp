/*
 * Runs a private Xvfb server for drawing without a display. Start spawns Xvfb with -displayfd
 * pointing at descriptor 3 of a pipe, reads the display number it writes there, and exports it as
 * $DISPLAY; on any failure it leaves pid_ at -1. The destructor terminates and reaps the server
 * when pid_ holds one.
 */
#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace viewer {

bool PrivateDisplay::Needed() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as unset.
  return (!x || !*x) && (!w || !*w);
}

bool PrivateDisplay::Start(int width, int height, std::string* error) {
  // Xvfb picks a free display itself and writes its number to the descriptor given with
  // -displayfd once it accepts connections: no guessing, no race with other servers.
  int fds[2];
  // Close-on-exec keeps both pipe ends out of Xvfb except the copy made as descriptor 3.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    if (error) *error = "cannot make a pipe for Xvfb";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // dup2 clears close-on-exec
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", screen};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets the read below see end of file if Xvfb exits without
  // writing.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    pid_ = -1;
    if (error) *error = "cannot start Xvfb (package xvfb)";
    return false;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // An empty or overlong answer counts as failure, and the spawned server is stopped and reaped.
  if (number.empty() || number.size() > 6) {
    if (error) *error = "Xvfb did not start";
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return false;
  }
  // Overwrites $DISPLAY for this process, so X connections opened afterwards use the private
  // server.
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace viewer
