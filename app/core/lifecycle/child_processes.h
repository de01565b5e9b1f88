#pragma once

#include <QList>

#include <sys/types.h>

namespace sorvane {

// The processes this process started and that still run (the network helper, the DPI tool, yt-dlp).
// The shut-down ends them so none outlives the player.
struct ChildProcesses {
    // Direct children that have not exited (zombies count as exited).
    static QList<pid_t> running();
    // SIGTERM to every running child, up to `graceMs` for them to exit, then SIGKILL to the rest.
    // Answers how many had to be killed.
    static int terminateAll(int graceMs);
};

}  // namespace sorvane
