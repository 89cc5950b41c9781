/*
 * Splits a command line with the shell's parser and converts what follows the program path to
 * UTF-8.
 */
#include "host/win/startup/application_arguments.h"

#include "host/win/platform/text_conversion.h"

#include <windows.h>
#include <shellapi.h>

namespace quillon::host {

std::vector<std::string> ApplicationArguments() {
    return ArgumentsFromCommandLine(GetCommandLineW());
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    if (commandLine == nullptr) {
        return arguments;
    }
    int count = 0;
    wchar_t** parts = CommandLineToArgvW(commandLine, &count);
    if (parts == nullptr) {
        return arguments;
    }
    // Index 0 is the program path: `host.exe a b` gives a count of 3 and the result {a, b}.
    for (int i = 1; i < count; ++i) {
        arguments.push_back(ToUtf8(parts[i]));
    }
    LocalFree(parts);
    return arguments;
}

}  // namespace quillon::host
