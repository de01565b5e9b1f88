#include "quick_file_picker.h"

#include "core/theme/color_scheme.h"
#include "core/appearance/shell_appearance.h"

#include <QCoroSignal>
#include <QDir>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QUrl>

#include <algorithm>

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

// Answers once the dialog closes, by whatever path: Qt Quick Dialogs does not always emit
// accepted()/rejected() (an accept() after the selection was set from outside clears it and emits
// neither), so closing (visible turning false) ends the wait too, and the choice made while open is
// kept in case closing cleared it.
class DialogWaiter : public QObject {
    Q_OBJECT
public:
    DialogWaiter(QObject* dialog, bool folder) : m_dialog(dialog), m_folder(folder) {
        connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(onRejected()));
        connect(dialog, SIGNAL(visibleChanged()), this, SLOT(onVisibleChanged()));
        connect(dialog, SIGNAL(resultChanged()), this, SLOT(onResultChanged()));
        if (folder) {
            connect(dialog, SIGNAL(selectedFolderChanged()), this, SLOT(remember()));
            connect(dialog, SIGNAL(currentFolderChanged()), this, SLOT(remember()));
        } else {
            connect(dialog, SIGNAL(selectedFileChanged()), this, SLOT(remember()));
            connect(dialog, SIGNAL(selectedFilesChanged()), this, SLOT(remember()));
        }
        connect(dialog, &QObject::destroyed, this, &DialogWaiter::onRejected);
    }
    bool accepted = false;
    bool done = false;
    QList<QUrl> chosen;  // the last non-empty choice seen while the dialog was open

    // What the dialog holds now, else what it held before closing cleared it.
    QList<QUrl> choice() const {
        QList<QUrl> now = read();
        return now.isEmpty() ? chosen : now;
    }
Q_SIGNALS:
    void finished();
private Q_SLOTS:
    void onAccepted() { accepted = true; finish(); }
    void onRejected() { finish(); }
    void onResultChanged() {
        if (m_dialog && m_dialog->property("result").toInt() == 1) accepted = true;  // Accepted
    }
    void onVisibleChanged() {
        if (!m_dialog || m_dialog->property("visible").toBool()) return;
        onResultChanged();
        // accepted()/rejected(), when they come, follow the hiding: let them land first.
        QMetaObject::invokeMethod(this, &DialogWaiter::finish, Qt::QueuedConnection);
    }
    void remember() {
        QList<QUrl> now = read();
        if (!now.isEmpty()) chosen = now;
    }

private:
    QList<QUrl> read() const {
        QList<QUrl> out;
        if (!m_dialog) return out;
        if (m_folder) {
            QUrl url = m_dialog->property("selectedFolder").toUrl();
            // The selection is kept when the user walks into another folder: one that is not in the
            // folder shown is left from a folder the user has left, and the folder shown is the choice
            // (as it is inside a folder with no sub-folders, where nothing is selected).
            const QUrl shown = m_dialog->property("currentFolder").toUrl();
            if (url.isEmpty() || (!shown.isEmpty() && url != shown && !shown.isParentOf(url))) url = shown;
            if (!url.isEmpty()) out << url;
            return out;
        }
        out = m_dialog->property("selectedFiles").value<QList<QUrl>>();
        if (out.isEmpty()) {
            QUrl url = m_dialog->property("selectedFile").toUrl();
            if (url.isEmpty()) url = m_dialog->property("currentFile").toUrl();
            if (!url.isEmpty()) out << url;
        }
        return out;
    }
    void finish() {
        if (done) return;
        done = true;
        Q_EMIT finished();
    }

    QPointer<QObject> m_dialog;
    bool m_folder;
};

double contrast(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The dialogs come in the controls style's colours, whose selected row puts the highlighted-text
// colour on a fill that is mostly `light` (white on a pale blue): they wear the window theme's colours
// instead. The selection is a tint of the accent; its text is the one that reads both on the tint and
// on the little of it some styles mix into `light`. The buttons stay light with dark text, as the
// path bar's field is white whatever the palette.
void applyThemePalette(QObject* popup) {
    auto* palette = popup->property("palette").value<QObject*>();
    if (!palette) return;
    const SorvaneTheme theme = ShellAppearance::instance().theme();
    const QColor light = theme.surfaceContainerHigh.isValid() ? theme.surfaceContainerHigh : theme.surface;
    const QColor selection = lerpColor(light, theme.accent, 0.5);
    const QColor mixed = lerpColor(light, selection, 0.15);
    QColor onSelection = theme.onSurface;
    for (const QColor& candidate : {QColor(Qt::white), QColor(Qt::black)})
        if (std::min(contrast(candidate, selection), contrast(candidate, mixed)) >
            std::min(contrast(onSelection, selection), contrast(onSelection, mixed)))
            onSelection = candidate;
    const std::pair<const char*, QColor> colours[] = {
        {"window", theme.surface},
        {"windowText", theme.onSurface},
        {"base", theme.surfaceContainer},
        {"alternateBase", light},
        {"text", theme.onSurface},
        {"placeholderText", theme.onSurfaceVariant},
        {"button", QColor(0xe6, 0xe6, 0xe9)},
        {"buttonText", QColor(0x14, 0x14, 0x16)},
        {"light", light},
        {"midlight", theme.surfaceContainer},
        {"mid", theme.outline},
        {"dark", theme.outline},
        {"highlight", selection},
        {"highlightedText", onSelection},
        {"toolTipBase", light},
        {"toolTipText", theme.onSurface},
    };
    for (const auto& [role, colour] : colours)
        if (colour.isValid()) palette->setProperty(role, colour);
}

void themeDialogPopups(QObject* dialog, QQuickWindow* window) {
    QList<QObject*> found = dialog->findChildren<QObject*>();
    if (window) found += window->findChildren<QObject*>();
    for (QObject* object : found)
        if (object->inherits("QQuickFileDialogImpl") || object->inherits("QQuickFolderDialogImpl")) applyThemePalette(object);
}

QStringList localPaths(const QList<QUrl>& urls) {
    QStringList out;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) out << url.toLocalFile();
    return out;
}

}  // namespace

QObject* QuickDialogFilePicker::openDialog() { return current().data(); }

QCoro::Task<QStringList> QuickDialogFilePicker::pickFiles(QString title, QList<Filter> filters, bool multiple) {
    QStringList nameFilters;
    for (const Filter& f : filters) nameFilters << f.name + QStringLiteral(" (") + f.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    QVariantMap properties{{QStringLiteral("nameFilters"), nameFilters}};
    // The mode by its QML name: as a number it is easily the save mode by mistake.
    co_return co_await run(multiple ? "import QtQuick.Dialogs\nFileDialog { objectName: \"fallbackFileDialog\"; fileMode: FileDialog.OpenFiles }"
                                    : "import QtQuick.Dialogs\nFileDialog { objectName: \"fallbackFileDialog\"; fileMode: FileDialog.OpenFile }",
                           std::move(title), std::move(properties), false);
}

QCoro::Task<QStringList> QuickDialogFilePicker::pickFolder(QString title) {
    co_return co_await run("import QtQuick.Dialogs\nFolderDialog { objectName: \"fallbackFolderDialog\" }", std::move(title),
                           {}, true);
}

// Qt Quick Dialogs' own file dialog (6.4) takes no new file name, so the user chooses the folder and
// the file keeps the suggested name.
QCoro::Task<QString> QuickDialogFilePicker::saveFile(QString title, QList<Filter>, QString suggestedName) {
    const QVariantMap none;
    const QStringList folders = co_await run("import QtQuick.Dialogs\nFolderDialog { objectName: \"fallbackSaveFolderDialog\" }",
                                             std::move(title), none, true);
    if (folders.isEmpty() || suggestedName.isEmpty()) co_return QString();
    co_return QDir(folders.first()).filePath(suggestedName);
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
    // Both start in the home folder, never in the program's working directory.
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(QDir::homePath()));
    current() = dialog;
    // The dialog takes the keyboard; once it closes, the control that opened it has it back (so
    // Escape still closes the window the user came from).
    const QPointer<QQuickItem> focused = window->activeFocusItem();
    DialogWaiter waiter(dialog, folder);
    QMetaObject::invokeMethod(dialog, "open");
    if (dialog) themeDialogPopups(dialog, window);
    if (!waiter.done) co_await qCoro(&waiter, &DialogWaiter::finished);
    if (focused && focused->isVisible()) focused->forceActiveFocus();
    QStringList paths;
    if (dialog && waiter.accepted) paths = localPaths(waiter.choice());
    if (dialog) dialog->deleteLater();
    co_return paths;
}

// The views' library brings its dialogs with it: wherever it is loaded, a missing portal falls back
// to them.
static void installQuickFallback() { FilePicker::setFallback(std::make_shared<QuickDialogFilePicker>()); }
Q_CONSTRUCTOR_FUNCTION(installQuickFallback)

}  // namespace sorvane

#include "quick_file_picker.moc"
