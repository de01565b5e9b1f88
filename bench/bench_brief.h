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

// The scene graph the program draws with: the one asked for (QT_QUICK_BACKEND, "software" on a machine
// without a GPU), else Qt's default, OpenGL through the X server (llvmpipe under Xvfb).
inline QString benchSceneGraphBackend() {
    const QString asked = qEnvironmentVariable("QT_QUICK_BACKEND");
    return asked.isEmpty() ? QStringLiteral("default (OpenGL)") : asked;
}
