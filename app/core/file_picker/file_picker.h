#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace sorvane {

// The desktop's own file and folder pickers. Answers the chosen local paths; an empty list when the
// user cancelled or no picker is reachable.
class FilePicker {
public:
    struct Filter {
        QString name;
        QStringList patterns;  // "*.ttf"
    };

    virtual ~FilePicker() = default;
    virtual QCoro::Task<QStringList> pickFiles(QString title, QList<Filter> filters, bool multiple) = 0;
    virtual QCoro::Task<QStringList> pickFolder(QString title) = 0;

    // The process-wide picker: the desktop portal's unless one was installed (tests install fakes).
    static FilePicker& instance();
    static void setInstance(std::shared_ptr<FilePicker> picker);
};

// The XDG desktop portal's FileChooser over the session bus: the picker the user's desktop shows,
// also for sandboxed and Wayland sessions.
class PortalFilePicker : public FilePicker {
public:
    QCoro::Task<QStringList> pickFiles(QString title, QList<Filter> filters, bool multiple) override;
    QCoro::Task<QStringList> pickFolder(QString title) override;

private:
    QCoro::Task<QStringList> open(QString title, QVariantMap options);
};

}  // namespace sorvane
