#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace sorvane {

// The one table of views the shell builds by name (a QML file of the module, without ".qml"): the
// main screen's pages, sheets, dialogs and lazily loaded layers, and the settings window's pages
// (from its page table). A name outside it resolves to nothing and is reported; the house test loads
// every entry and checks that every name the views use is here.
const QStringList& viewTable();
bool isTableView(const QString& name);
// The module's view named `name` ("HomeScreen.qml" anywhere under the module); a name outside the
// table or without a file answers an empty address and is reported.
QUrl tableViewUrl(const QString& name);

}  // namespace sorvane
