#pragma once

#include <QCoroTask>

#include <functional>

namespace sorvane {

// The orderly end of the process after a close request of the main window: hide the window, give the
// network route, the player and the Discord presence together at most 600 ms to stop (the network
// stop alone at most 400 ms), make sure no child process and no unwritten setting outlives the
// process, destroy the window and exit with code 0. Every step is guarded.
class ShutdownSequence {
public:
    static constexpr int kNetworkStopLimitMs = 400;
    static constexpr int kStopLimitMs = 600;
    // How long child processes get to exit after SIGTERM before they are killed.
    static constexpr int kChildGraceMs = 300;

    struct Hooks {
        std::function<void()> hideWindow;
        // Each may be empty (that service is not part of the build, or no player exists yet).
        std::function<QCoro::Task<>()> stopNetwork;
        std::function<QCoro::Task<>()> stopPlayer;
        std::function<void()> disposeDiscord;
        // Closes the overlay server and its connections (right after the window is hidden).
        std::function<void()> stopOverlay;
        std::function<void()> destroyWindow;
        // Defaults: SettingsStore::flush, ChildProcesses::terminateAll, QCoreApplication::exit.
        std::function<void()> flushSettings;
        std::function<void()> endChildProcesses;
        std::function<void(int)> exitProcess;
    };

    // Runs the sequence; a second call while one runs does nothing.
    static QCoro::Task<> run(Hooks hooks);
    static bool isRunning();
};

}  // namespace sorvane
