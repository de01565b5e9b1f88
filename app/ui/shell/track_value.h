#pragma once

#include "core/models/track.h"

#include <QVariant>

#include <optional>

namespace sorvane {

// A track as the views hand it over: the Track gadget, or a plain map with the same fields. Empty for
// anything else.
std::optional<Track> trackFromValue(const QVariant& value);

}  // namespace sorvane
