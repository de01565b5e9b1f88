#pragma once

#include "core/settings_window/settings_sections.h"

#include <QSizeF>

namespace sorvane::settings {

inline constexpr double kNarrowBelow = 600;
inline constexpr double kHeaderHeight = 52;
inline constexpr double kRailWidth = 230;
inline constexpr int kForwardTransitionMs = 320;
inline constexpr int kReverseTransitionMs = 260;

// Opened on a screen this wide: a dialog over the blurred screen (600 and more, or no number),
// else a full page.
bool opensAsDialog(double screenWidth);
// The layout of each build: narrow below 600 (a width that is not a number counts as wide).
bool isNarrow(double screenWidth);
// The dialog's size on a screen: 94 % × 90 % when narrow; else 92 % of the width within 600..1400
// and 88 % of the height within 500..920.
QSizeF dialogSize(QSizeF screen);

// The page the next window opens on: the page last chosen from the rail in this process (a page
// reached through a search result does not count), the player page at first. Never stored.
Section lastOpenedSection();
void setLastOpenedSection(Section section);
// Back to a new process's state (tests).
void resetLastOpenedSection();

}  // namespace sorvane::settings
