// The process entry both programs share: what happens before their run.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Gives the program's exit status. First the arguments are taken as the
// system holds them, in UTF-8 (a password or path is never mapped to a
// look-alike of the ANSI code page), and the values of `passwordOptions`
// (option names without the "-") leave the argument list that other users
// can see; then the product's libraries are checked before anything calls
// into them: one that cannot serve the program stops it with 2, nothing
// changed. Otherwise `run` gets the copied arguments and gives the status.
int RunProgram(int argc, char** argv, const std::vector<std::string>& passwordOptions,
               const std::function<int(int argc, char** argv)>& run);
