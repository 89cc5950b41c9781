// The command-line arguments the host hands to the application's entry: every argument but the
// program path, in order, as UTF-8. Neither side interprets them. Platform thread.
#pragma once

#include <string>
#include <vector>

namespace quillon::host {

// The process's own command line.
std::vector<std::string> ApplicationArguments();
// `commandLine` split by the system's parser; an argument that is not valid UTF-16 becomes an
// empty string in its place, and a command line that cannot be split gives no arguments.
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine);

}  // namespace quillon::host
