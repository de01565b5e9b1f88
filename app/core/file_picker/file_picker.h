#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace sorvane {

// The desktop's own file and folder pickers. Answers the chosen local paths; an empty list when the
// user cancelled or no picker could be shown (then lastFailure() says why).
class FilePicker {
public:
    struct Filter {
        QString name;
        QStringList patterns;  // "*.ttf"
    };

    virtual ~FilePicker() = default;
    virtual QCoro::Task<QStringList> pickFiles(QString title, QList<Filter> filters, bool multiple) = 0;
    virtual QCoro::Task<QStringList> pickFolder(QString title) = 0;
    // Where to save a new file: the chosen path, or empty when the user cancelled or no dialog could be
    // shown (lastFailure() says why). A picker without a save dialog answers the latter.
    virtual QCoro::Task<QString> saveFile(QString title, QList<Filter> filters, QString suggestedName);

    // The process-wide picker: the desktop portal's unless one was installed (tests install fakes).
    static FilePicker& instance();
    static void setInstance(std::shared_ptr<FilePicker> picker);
    // Where the portal's picks go when no portal answers (the application's own dialogs).
    static void setFallback(std::shared_ptr<FilePicker> picker);
    static FilePicker* fallback();

    // Why the last pick answered nothing although the user did not cancel; empty after a pick that
    // showed a picker. The view that started the pick shows it.
    static QString lastFailure();
    static void setLastFailure(QString reason);
};

// The XDG desktop portal's FileChooser over the session bus: the picker the user's desktop shows,
// also for sandboxed and Wayland sessions. Where no portal answers, the fallback picker is shown.
class PortalFilePicker : public FilePicker {
public:
    QCoro::Task<QStringList> pickFiles(QString title, QList<Filter> filters, bool multiple) override;
    QCoro::Task<QStringList> pickFolder(QString title) override;
    QCoro::Task<QString> saveFile(QString title, QList<Filter> filters, QString suggestedName) override;

private:
    // std::nullopt: no portal answered (`why` says what failed).
    QCoro::Task<std::optional<QStringList>> open(QString title, QVariantMap options, QString* why,
                                                 QString method = QStringLiteral("OpenFile"));
};

}  // namespace sorvane
