#pragma once

#include <optional>
#include <string>

namespace sorvane::nethelper {

// Replaces any running tunnel with a new one; returns the local proxy URL, or the error text in `error`.
std::optional<std::string> startTunnel(const std::string& configPath, const std::string& socksUrl,
                                       std::string& error);
// Validates a configuration as far as the engine accepting its settings; never brings the device up.
std::optional<std::string> checkConfig(const std::string& configPath);
void stopTunnel();

// The program's work after the options are read; the error text, or nothing.
std::optional<std::string> run(const std::string& configPath, const std::string& socksUrl, bool check);

}  // namespace sorvane::nethelper
