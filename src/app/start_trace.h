#pragma once
// Timestamps of the start-up steps and the first picture on standard error,
// asked for with QC_TRACE_START=1: how long a player waits for the window
// to show something is measured in the program itself, not guessed. At the
// end of the run the same switch prints the rates of the whole run (game
// frames, pictures shown and skipped) for measurements of long sessions.

namespace start_trace {

// Whether QC_TRACE_START is set to something other than "0" (read once).
bool enabled();
// "start: <seconds since the process began> (cpu <processor seconds>)
// <monotonic clock> <what>".
void mark(const char* what);
// Seconds since the process was started by the system (from /proc), so that
// loading the program and its libraries is counted too.
double seconds_since_process_start();

}  // namespace start_trace
