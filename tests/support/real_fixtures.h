#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane::test {

// The folder of data recorded from the real services, beside the project's checkout; empty when absent.
QString realFixturesDir();
// Path of one recorded file, empty when the folder or the file is absent.
QString realFixture(const QString& relative);
QByteArray readRealFixture(const QString& relative);

}  // namespace sorvane::test

// Skips the current test, with a message, when the recorded data is not there.
#define SORVANE_REQUIRE_REAL_FIXTURE(relative)                                                   \
    do {                                                                                         \
        if (::sorvane::test::realFixture(relative).isEmpty())                                    \
            QSKIP(qPrintable(QStringLiteral("recorded fixture missing: ") + QString(relative))); \
    } while (false)
