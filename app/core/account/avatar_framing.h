#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

// The square framing of a new avatar: the picture covers the frame, the user pans and zooms it, and the
// frame's content is written as a PNG at twice its size with the corners cut round.
namespace sorvane::avatar {

inline constexpr double kFrameSide = 290.0;
inline constexpr double kBorderWidth = 2.0;
inline constexpr double kCornerRadius = 18.0;
inline constexpr double kMinZoom = 1.0;
inline constexpr double kMaxZoom = 4.0;
inline constexpr double kPanMargin = 232.0;
inline constexpr double kExportPixelRatio = 2.0;
// A pinch moves the slider once the picture's scale and the slider differ by more than this.
inline constexpr double kZoomFollowThreshold = 0.02;

// Where the picture sits in the frame: frame point = translation + scale × point on the drawn picture.
struct Framing {
    double dx = 0;
    double dy = 0;
    double scale = 1;
    bool operator==(const Framing&) const = default;
};

// The size the picture is drawn at so that it covers the frame: the short side equals the frame.
QSizeF coverSize(const QSizeF& image, double frame = kFrameSide);
// The picture centred at scale 1.
Framing centred(const QSizeF& drawn, double frame = kFrameSide);
// The slider's value (clamped) becomes the scale; the translation stays, so the picture grows from its
// current top-left offset.
Framing withSliderZoom(const Framing& current, double value);
// The slider value after a gesture: the gesture's scale when it differs from `zoom` by more than the
// threshold (clamped), else std::nullopt.
std::optional<double> zoomFollowing(const Framing& framing, double zoom);
// A drag by (x, y) frame units, kept inside the panning margin.
Framing pannedBy(const Framing& current, const QSizeF& drawn, QPointF delta, double frame = kFrameSide);
// A pinch by `factor` around `centre` (frame units); the scale stays within the zoom range.
Framing pinchedBy(const Framing& current, const QSizeF& drawn, double factor, QPointF centre,
                  double frame = kFrameSide);

// The frame's content at `pixelRatio`: the picture drawn with smooth filtering, transparent outside
// the rounded corners. A null `image` gives an empty (transparent) frame.
QImage renderFrame(const QImage& image, const Framing& framing, double frame = kFrameSide,
                   double pixelRatio = kExportPixelRatio, double radius = kCornerRadius);

// "avatar_framed_<ms>.png".
QString exportFileName(qint64 msSinceEpoch);
// Writes the PNG into `folder` under the export name; the path, or std::nullopt with `error` set.
std::optional<QString> writeFrame(const QImage& frame, const QString& folder, qint64 msSinceEpoch, QString* error);

}  // namespace sorvane::avatar
