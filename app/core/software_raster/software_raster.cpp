/*
 * Holds the software rasteriser to at most eight threads through LP_NUM_THREADS; a non-empty value
 * already set stays.
 */
#include "software_raster.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <thread>

namespace sorvane {

void limitSoftwareRasterThreads() {
    if (!qEnvironmentVariableIsEmpty("LP_NUM_THREADS")) return;
    // hardware_concurrency() may return 0.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    qputenv("LP_NUM_THREADS", QByteArray::number(std::min(8u, cores)));
}

}  // namespace sorvane
