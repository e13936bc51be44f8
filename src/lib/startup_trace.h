// Marks of the start-up's phases, for finding where the time to the first
// window goes (bench/startup/run.py). Off unless BROVAN_STARTUP_TRACE is set
// in the environment; then the first mark of each phase writes one line
// "startup-trace <phase> <seconds>" to standard error, the seconds on
// CLOCK_MONOTONIC so that a parent process can set them beside its own.
#ifndef BROVAN_LIB_STARTUP_TRACE_H_
#define BROVAN_LIB_STARTUP_TRACE_H_

// Safe from any thread; costs one load when the trace is off. `phase` is a
// literal without blanks.
void trace_startup(const char* phase);

#endif  // BROVAN_LIB_STARTUP_TRACE_H_
