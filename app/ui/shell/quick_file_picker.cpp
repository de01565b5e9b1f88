#include "quick_file_picker.h"

#include <QCoroSignal>
#include <QDir>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QUrl>

namespace sorvane {
namespace {

QPointer<QObject>& current() {
    static QPointer<QObject> dialog;
    return dialog;
}

// The window the dialog opens over and the engine of its views: the focused Qt Quick window, else
// the first visible one.
QQuickWindow* hostWindow(QQmlEngine** engine) {
    QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    if (QWindow* focus = QGuiApplication::focusWindow()) windows.prepend(focus);
    for (QWindow* w : windows) {
        auto* quick = qobject_cast<QQuickWindow*>(w);
        if (!quick || !quick->isVisible()) continue;
        QQmlEngine* e = qmlEngine(quick);
        if (!e)
            if (auto* view = qobject_cast<QQuickView*>(quick)) e = view->engine();
        if (!e)
            for (QQuickItem* child : quick->contentItem()->childItems())
                if ((e = qmlEngine(child))) break;
        if (e) {
            *engine = e;
            return quick;
        }
    }
    return nullptr;
}

// Answers once the dialog is accepted (true) or rejected (false).
class DialogWaiter : public QObject {
    Q_OBJECT
public:
    explicit DialogWaiter(QObject* dialog) {
        connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(onRejected()));
        connect(dialog, &QObject::destroyed, this, &DialogWaiter::onRejected);
    }
    bool accepted = false;
Q_SIGNALS:
    void finished();
private Q_SLOTS:
    void onAccepted() { accepted = true; Q_EMIT finished(); }
    void onRejected() { Q_EMIT finished(); }
};

QStringList localPaths(const QVariant& urls) {
    QStringList out;
    for (const QUrl& url : urls.value<QList<QUrl>>())
        if (url.isLocalFile()) out << url.toLocalFile();
    return out;
}

}  // namespace

QObject* QuickDialogFilePicker::openDialog() { return current().data(); }

QCoro::Task<QStringList> QuickDialogFilePicker::pickFiles(QString title, QList<Filter> filters, bool multiple) {
    QStringList nameFilters;
    for (const Filter& f : filters) nameFilters << f.name + QStringLiteral(" (") + f.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    QVariantMap properties{{QStringLiteral("nameFilters"), nameFilters},
                           {QStringLiteral("fileMode"), multiple ? 2 : 0}};  // OpenFiles : OpenFile
    co_return co_await run("import QtQuick.Dialogs\nFileDialog { objectName: \"fallbackFileDialog\" }", std::move(title),
                           std::move(properties), false);
}

QCoro::Task<QStringList> QuickDialogFilePicker::pickFolder(QString title) {
    co_return co_await run("import QtQuick.Dialogs\nFolderDialog { objectName: \"fallbackFolderDialog\" }", std::move(title),
                           {}, true);
}

QCoro::Task<QStringList> QuickDialogFilePicker::run(QByteArray qml, QString title, QVariantMap properties, bool folder) {
    FilePicker::setLastFailure(QString());
    QQmlEngine* engine = nullptr;
    QPointer<QQuickWindow> window = hostWindow(&engine);
    if (!window) {
        FilePicker::setLastFailure(QStringLiteral("no application window to show the file dialog in"));
        qDebug().noquote() << "[FilePicker] " + FilePicker::lastFailure();
        co_return {};
    }
    QQmlComponent component(engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/sorvane/FallbackFileDialog.qml")));
    QPointer<QObject> dialog = component.createWithInitialProperties(properties);
    if (!dialog) {
        FilePicker::setLastFailure(QStringLiteral("the application's file dialog could not be built: ") + component.errorString());
        qDebug().noquote() << "[FilePicker] " + FilePicker::lastFailure();
        co_return {};
    }
    dialog->setParent(window);
    dialog->setProperty("title", title);
    dialog->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow*>(window.data())));
    if (folder) dialog->setProperty("currentFolder", QUrl::fromLocalFile(QDir::homePath()));
    current() = dialog;
    DialogWaiter waiter(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    co_await qCoro(&waiter, &DialogWaiter::finished);
    QStringList paths;
    if (dialog && waiter.accepted)
        paths = folder ? localPaths(QVariant::fromValue(QList<QUrl>{dialog->property("selectedFolder").toUrl()}))
                       : localPaths(dialog->property("selectedFiles"));
    if (dialog) dialog->deleteLater();
    co_return paths;
}

// The views' library brings its dialogs with it: wherever it is loaded, a missing portal falls back
// to them.
static void installQuickFallback() { FilePicker::setFallback(std::make_shared<QuickDialogFilePicker>()); }
Q_CONSTRUCTOR_FUNCTION(installQuickFallback)

}  // namespace sorvane

#include "quick_file_picker.moc"
