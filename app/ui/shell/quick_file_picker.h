#pragma once

#include "core/file_picker/file_picker.h"

#include <QPointer>
#include <QQmlEngine>
#include <QWindow>

namespace sorvane {

// The application's own file and folder dialogs (Qt Quick Dialogs) in the application's window: the
// picker users get where no desktop portal answers. Installed as the portal picker's fallback when
// the views' library loads.
class QuickDialogFilePicker : public FilePicker {
public:
    QCoro::Task<QStringList> pickFiles(QString title, QList<Filter> filters, bool multiple) override;
    QCoro::Task<QStringList> pickFolder(QString title) override;
    QCoro::Task<QString> saveFile(QString title, QList<Filter> filters, QString suggestedName) override;

    // The dialog shown at the moment (objectName "fallbackFileDialog", "fallbackFolderDialog" or, for a file to save, "fallbackSaveFolderDialog"), for
    // tests that answer it.
    static QObject* openDialog();

private:
    QCoro::Task<QStringList> run(QByteArray qml, QString title, QVariantMap properties, bool folder);
};

}  // namespace sorvane
