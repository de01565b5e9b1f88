#pragma once

#include <QMetaType>
#include <QObject>

namespace sorvane {

// What one import of local files did: tracks added, files already in the library, files skipped
// (unsupported, unreadable or missing).
struct LocalImportSummary {
    Q_GADGET
    Q_PROPERTY(int added MEMBER added)
    Q_PROPERTY(int alreadyPresent MEMBER alreadyPresent)
    Q_PROPERTY(int failed MEMBER failed)
    Q_PROPERTY(bool saveFailed MEMBER saveFailed)

public:
    int added = 0;
    int alreadyPresent = 0;
    int failed = 0;
    bool saveFailed = false;  // the library file could not be written: nothing was added

    bool operator==(const LocalImportSummary& other) const = default;
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::LocalImportSummary)
