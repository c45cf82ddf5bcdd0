// Running one measurement in a child process, so that its peak memory is its
// own and a crash or an abort spoils only that reading.
#pragma once

#include <cstdio>
#include <type_traits>

#include <sys/wait.h>
#include <unistd.h>

// Runs `body` in a child, which hands its reading (a plain struct with a
// `seconds` member) back through a pipe; seconds is -1 when the child failed
// or did not answer.
template <typename Body>
auto InChild(Body body) -> decltype(body()) {
  using Reading = decltype(body());
  static_assert(std::is_trivially_copyable_v<Reading>);
  int fds[2];
  if (pipe(fds) != 0) return {};
  // Output still buffered would be printed by both processes.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    Reading r = body();
    const bool written = write(fds[1], &r, sizeof r) == sizeof r;
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  Reading r;
  if (child < 0 || read(fds[0], &r, sizeof r) != sizeof r) r.seconds = -1;
  close(fds[0]);
  int status = 0;
  if (child > 0 &&
      (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
    r.seconds = -1;
  return r;
}
