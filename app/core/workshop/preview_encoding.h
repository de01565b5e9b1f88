#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

namespace sorvane::preview {

inline constexpr QSize kPageSize{960, 540};
inline constexpr QSize kCellSize{480, 270};
inline constexpr int kFrameMs = 125;

// Two cells a row on the dark fill; a page that does not decode leaves its cell empty.
QByteArray composeContactSheet(const QList<QByteArray>& pagePngs);
// One frame per page that decodes, each shown gifSeconds × 1000 / n ms, held to 100..8000.
QByteArray encodePageSlideshow(const QList<QByteArray>& pagePngs, int gifSeconds);
int slideshowFrameMs(int gifSeconds, int pages);
// Raw RGBA frames of one size, kFrameMs each.
QByteArray encodeFrames(const QList<QByteArray>& rgbaFrames, QSize size);

}  // namespace sorvane::preview
