#pragma once

#include <QtGlobal>

// SORVANE_BENCH_BRIEF set (the test command sets it): the bench runs once with small sizes and short durations, so
// that a bench which no longer starts or finishes fails CI; its figures then mean nothing.
inline bool benchBrief() { return qEnvironmentVariableIsSet("SORVANE_BENCH_BRIEF"); }

template <typename T>
inline T benchBriefOr(T full, T brief) {
    return benchBrief() ? brief : full;
}

#include <QString>

// The scene graph the program draws with: the one asked for (QT_QUICK_BACKEND or QSG_RHI_BACKEND), else the
// program's own choice, the software scene graph where OpenGL is a software rasteriser (llvmpipe under Xvfb).
inline QString benchSceneGraphBackend() {
    QString asked = qEnvironmentVariable("QT_QUICK_BACKEND");
    if (asked.isEmpty()) asked = qEnvironmentVariable("QSG_RHI_BACKEND");
    return asked.isEmpty() ? QStringLiteral("the program's choice (software on a software rasteriser)") : asked;
}
