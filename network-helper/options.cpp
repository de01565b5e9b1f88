#include "options.h"

namespace sorvane::nethelper {

namespace {

bool parseBool(const std::string& v, bool& out)
{
    if (v == "1" || v == "t" || v == "T" || v == "true" || v == "TRUE" || v == "True") {
        out = true;
        return true;
    }
    if (v == "0" || v == "f" || v == "F" || v == "false" || v == "FALSE" || v == "False") {
        out = false;
        return true;
    }
    return false;
}

}  // namespace

std::string usageText(const std::string& program)
{
    return "Usage of " + program + ":\n"
           "  -check\n"
           "    \tvalidate without starting\n"
           "  -config string\n"
           "    \tWireGuard / AmneziaWG .conf\n"
           "  -socks string\n"
           "    \tupstream SOCKS5 URL (zapret tpws or proxy)\n";
}

ParseOutcome parseOptions(const std::vector<std::string>& args, const std::string& program, Options& out,
                          std::string& diagnostics)
{
    auto fail = [&](const std::string& complaint) {
        diagnostics = complaint + "\n" + usageText(program);
        return ParseOutcome::Error;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-')
            break;
        size_t dashes = 1;
        if (arg[1] == '-') {
            dashes = 2;
            if (arg.size() == 2)  // "--" ends the options and is consumed
                break;
        }
        std::string name = arg.substr(dashes);
        if (name.empty() || name[0] == '-' || name[0] == '=')
            return fail("bad flag syntax: " + arg);
        std::string value;
        bool hasValue = false;
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (name == "check") {
            bool v = true;
            if (hasValue && !parseBool(value, v))
                return fail("invalid boolean value \"" + value + "\" for -check: parse error");
            out.check = v;
            continue;
        }
        if (name == "config" || name == "socks") {
            if (!hasValue) {
                if (i + 1 >= args.size())
                    return fail("flag needs an argument: -" + name);
                value = args[++i];
            }
            (name == "config" ? out.config : out.socks) = value;
            continue;
        }
        if (name == "help" || name == "h") {
            diagnostics = usageText(program);
            return ParseOutcome::Help;
        }
        return fail("flag provided but not defined: -" + name);
    }
    return ParseOutcome::Ok;
}

}  // namespace sorvane::nethelper
