#pragma once
// Runs a writer with a cap on the size of files the process may write, so that a write
// comes up short as on a full disk. POSIX only: the call runs in a child process with
// RLIMIT_FSIZE set and SIGXFSZ ignored; its result comes back as the exit status.

#include <cstdint>
#include <functional>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

inline bool writeLimitSupported() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

// The writer's result, or 1000 when the child did not end normally.
inline int32_t runWithWriteLimit(uint64_t bytes, const std::function<int32_t()>& call) {
#ifdef _WIN32
  (void)bytes;
  return call();
#else
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(-call() & 0xFF);  // the codes are small negatives
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1000;
  return -WEXITSTATUS(status);
#endif
}
