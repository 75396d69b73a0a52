// Starting one of the product's tools and waiting for it to end.
//
// Result convention: RunCommand gives 1 when the tool was started and has
// ended (its exit code stored), 0 when it could not be started or its end
// could not be observed (the exit code untouched). A tool succeeded only when
// RunCommand gave 1 and the exit code is 0. A 0 for a given command line has
// always been reported on standard error by RunCommand itself, with the
// reason and the program, but not the step: a caller that runs one program
// for several steps names the failing one (its masked command line) and
// adds no exit code for a tool that never ran.
#pragma once

#include <chrono>
#include <optional>

#include "platform/process.h"
#include "qxsetup/cmdline.h"

// Runs the command line without a console window, with the parent's
// environment and current directory, and waits for the tool without a time
// limit. The tool never outlives the program: when the program ends before
// it (killed, say), the system ends the tool. Absent handles mean the parent's own. In verbose mode a diagnostic
// box shows the display text (or, without one, the command line) under the
// exit status; a caller whose line holds a password passes its masked copy.
// A tool that cannot be started is reported as message 237 ("cannot start
// \"PROGRAM\": REASON"), one whose end cannot be observed as message 241,
// each with the program the command line names (its path never holds a
// password), the first with the system's text for RunCommandError().
int RunCommand(const char* commandLine, unsigned long* exitCode, const platform::process::StreamHandle* in,
               const platform::process::StreamHandle* out, const platform::process::StreamHandle* err,
               const char* displayText);

// The form for a built command line, which every caller uses: runs
// `command.line` with the parent's own handles, and what verbose mode shows is
// always `command.masked`, so that no caller can show a password by
// forgetting its masked copy. The same result convention as above.
int RunCommand(const qx::CommandLine& command, unsigned long* exitCode);

// The system's error code that made the last RunCommand give 0 (the tool
// could not be started or its end could not be observed); 0 when unknown.
unsigned long RunCommandError();

// Creates the process: 1 when it was created (*process holds it), 0 otherwise.
int StartProcess(const char* commandLine, const platform::process::StartOptions& options,
                 std::optional<platform::process::Process>* process);

// The longest single wait on the running tool before looking again (2000 ms
// unless changed). An ended tool is noticed at once whatever the round; tests
// shorten it so that a slow tool costs them no real seconds.
void SetRunCommandRound(std::chrono::milliseconds round);
std::chrono::milliseconds RunCommandRound();
