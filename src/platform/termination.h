#pragma once
// SIGTERM and SIGHUP (the terminal window closed, the system shutting down)
// ask the program to leave through its saving exit instead of dying with the
// work since the last save. Every reader then gives up as on ESC. A second
// signal ends the program at once.
namespace qv {

void InstallTerminationHandlers();
bool TerminationRequested();
// Readable once termination has been requested (-1 before the handlers are
// installed); waits poll it so that a signal never leaves them asleep.
int TerminationWakeFd();
// As a first signal does; for tests.
void RequestTermination();
void ResetTermination();

// Called from a signal handler on the way out: gives the terminal back.
// Set by the terminal console while it has the terminal; async-signal-safe.
using SignalRestoreFn = void (*)();
void SetSignalRestore(SignalRestoreFn fn);

}  // namespace qv
