#pragma once

#include <QStringList>

class QQuickView;

namespace sorvane {

// Where the runner's window finds the root view of the application.
inline constexpr const char* kRootViewUrl = "qrc:/qt/qml/Sorvane/ui/RootView.qml";

// The application entry: called once by the runner when its view exists. Fills the view with the root
// view and answers whether it could be built. The command-line arguments are handed over but not read.
bool appMain(QQuickView& view, const QStringList& arguments);

}  // namespace sorvane
