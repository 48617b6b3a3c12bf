#pragma once
// A child program run through /bin/sh -c on a pseudo-terminal of 80 x 25 with
// TERM=ansi. The child closing its terminal ends the stream; releasing the line
// hangs the child up and reaps it.
#include <sys/types.h>

#include <string>

#include "line/fd_line.h"

namespace qv {

class ExecLine : public FdLine {
 public:
  ExecLine(int master, pid_t child) : FdLine(master, false), child_(child) {}
  ~ExecLine() override { Release(); }
  void Release() override;

  // The child's process id while it is not yet reaped, else -1.
  pid_t child() const { return child_; }
  // The child's wait status once reaped.
  int status() const { return status_; }

 private:
  void OnEnded() override;
  // Waits up to timeout_ms for the child to end; true once reaped.
  bool Reap(int timeout_ms);
  // Hangs the child up, then kills it if it will not go; always reaps it.
  void Stop();

  pid_t child_;
  int status_ = 0;
};

}  // namespace qv
