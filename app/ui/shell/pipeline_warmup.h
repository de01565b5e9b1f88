#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;
class QQmlEngine;

namespace sorvane {

// A software renderer (Mesa's llvmpipe, what a desktop without a GPU driver draws with) compiles a
// pipeline the first time it draws with it, tens of milliseconds each, and the main window's first
// frame uses some twenty: with a cold shader cache that is most of a first start, and all of it on the
// one thread that draws the frame offscreen before the window maps (see showWithFirstFrame). The
// driver keeps what it compiled in a disk cache that its every context reads. So, while the program
// loads its views, a few threads of its own each draw the materials of that frame (a small scene of
// them) into a target like the frame's: the compiles run side by side on other cores, and the frame,
// drawn beside them, finds in the cache what they have compiled before it gets there.
class PipelineWarmup {
public:
    // Begins the warm-up when the first frame is drawn through OpenGL on X11 and this build has not
    // warmed the user's shader cache yet; null otherwise. Its scene is made with `engine`. Call on the
    // GUI thread once the application object exists.
    static std::unique_ptr<PipelineWarmup> startIfCold(QQmlEngine& engine);
    ~PipelineWarmup();
    PipelineWarmup(const PipelineWarmup&) = delete;
    PipelineWarmup& operator=(const PipelineWarmup&) = delete;

    // Waits until every share has been drawn or `timeout` has passed; true when all were drawn.
    bool wait(std::chrono::milliseconds timeout);
    // Calls `done` on `context`'s thread once every share has reported, soon if all already have: where
    // the wait ran out, the owner lets go of the contexts then instead of keeping them to its end.
    void whenDone(QObject* context, std::function<void()> done);

    // Where a warmed cache is recorded, and the record for this build (empty when it cannot be told).
    static std::string markerPath();
    static std::string markerContents();

    class Share;

private:
    PipelineWarmup() = default;
    void shareDone(bool drew);

    std::string m_marker;
    std::string m_contents;
    std::vector<std::unique_ptr<Share>> m_shares;
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_pending = 0;
    bool m_allDrew = true;
    QObject* m_doneContext = nullptr;
    std::function<void()> m_whenDone;
};

}  // namespace sorvane
