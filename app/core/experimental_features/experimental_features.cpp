/*
 * Answers true for every source; the by-name form first turns the text into a TrackSource and then
 * asks the same check.
 */
#include "experimental_features.h"

namespace sorvane {

ExperimentalFeatures& ExperimentalFeatures::instance() {
    static ExperimentalFeatures features;
    return features;
}

bool ExperimentalFeatures::allowsSource(TrackSource /*source*/) { return true; }

bool ExperimentalFeatures::allowsSourceNamed(const QString& sourceName) const {
    return allowsSource(TrackSourceExtension::fromNameOr(sourceName));
}

}  // namespace sorvane
