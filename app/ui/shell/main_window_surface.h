#pragma once

class QQuickWindow;

namespace sorvane {

// The main window's surface, chosen before the window is first shown. The programs that measure or
// check the window's frames take the same, so that they draw what it draws.
void useMainWindowSurface(QQuickWindow& window);

}  // namespace sorvane
