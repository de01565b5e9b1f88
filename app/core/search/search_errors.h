#pragma once

#include <QString>

namespace sorvane {

// The message the search screen shows for one failed source, from the failure's text. Russian in
// both interface languages, as the screen's diagnostics are.
class SearchErrors {
public:
    static QString classify(const QString& errorText);
};

}  // namespace sorvane
