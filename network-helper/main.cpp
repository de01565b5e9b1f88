// sorvane-network: the network helper the player starts to route a service's traffic through a
// WireGuard/AmneziaWG tunnel or an upstream SOCKS5 proxy, offered as a local HTTP proxy.
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "helper.h"
#include "options.h"

int main(int argc, char** argv)
{
    using namespace sorvane::nethelper;
    // A closed pipe or peer shows up as a failed write, reported like any other failure.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2 || argv[1][0] != '-')
        return 0;
    std::vector<std::string> args(argv + 1, argv + argc);
    Options opts;
    std::string diagnostics;
    switch (parseOptions(args, argv[0], opts, diagnostics)) {
    case ParseOutcome::Help:
        std::fputs(diagnostics.c_str(), stderr);
        return 0;
    case ParseOutcome::Error:
        std::fputs(diagnostics.c_str(), stderr);
        return 2;
    case ParseOutcome::Ok:
        break;
    }
    if (opts.config.empty() && opts.socks.empty() && !opts.check)
        return 0;
    auto error = run(opts.config, opts.socks, opts.check);
    int code = 0;
    if (error) {
        std::string line = *error + "\n";
        std::fputs(line.c_str(), stderr);
        code = 1;
    }
    std::fflush(nullptr);
    // Relayed connections still running end with the process, as they would with any exit; their
    // threads are not waited for.
    _exit(code);
}
