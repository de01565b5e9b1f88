#include "settings_frame.h"

#include <algorithm>
#include <cmath>

namespace sorvane::settings {

namespace {
Section g_lastOpened = Section::player;
}

bool opensAsDialog(double screenWidth) { return std::isnan(screenWidth) || screenWidth >= kNarrowBelow; }

bool isNarrow(double screenWidth) { return !std::isnan(screenWidth) && screenWidth < kNarrowBelow; }

QSizeF dialogSize(QSizeF screen) {
    if (isNarrow(screen.width())) return {screen.width() * 0.94, screen.height() * 0.90};
    return {std::clamp(screen.width() * 0.92, 600.0, 1400.0), std::clamp(screen.height() * 0.88, 500.0, 920.0)};
}

Section lastOpenedSection() { return g_lastOpened; }
void setLastOpenedSection(Section section) { g_lastOpened = section; }
void resetLastOpenedSection() { g_lastOpened = Section::player; }

}  // namespace sorvane::settings
