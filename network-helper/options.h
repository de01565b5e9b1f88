#pragma once

#include <string>
#include <vector>

namespace sorvane::nethelper {

// The helper's three options, read by the usual rules of a console flag parser: one or two hyphens,
// "=value" or the next argument, reading stops at the first non-option or after "--".
struct Options {
    std::string config;
    std::string socks;
    bool check = false;
};

enum class ParseOutcome { Ok, Help, Error };

// Parses the arguments after the program name. On Help and Error `diagnostics` holds what goes to
// standard error (the complaint, if any, then the usage summary).
ParseOutcome parseOptions(const std::vector<std::string>& args, const std::string& program, Options& out,
                          std::string& diagnostics);

std::string usageText(const std::string& program);

}  // namespace sorvane::nethelper
