#pragma once

class QQuickWindow;

namespace sorvane::frame_pacing {

// The software scene graph renders a window whenever an item asks (an update request a few ms later),
// while running animations step on the animation timer's tick. A change outside the tick (the playback
// position, a reply) then drew a frame of its own between two ticks: a tenth more frames while a view
// moved, each walking the whole scene. A paced window holds such a request while a ticker runs and
// draws it with the next tick's frame; with nothing ticking every request is drawn as it comes.
void hold(QQuickWindow& window);

// Kept by FrameTicker: how many run, and each step (all steps of one tick count as one).
void tickerRunning(bool running);
void ticked();

}  // namespace sorvane::frame_pacing
