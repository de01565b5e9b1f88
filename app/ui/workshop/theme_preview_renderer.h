#pragma once

#include "core/custom_themes/custom_theme_model.h"
#include "core/models/track.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

namespace sorvane {

// The main screen's tabs a preview can show, in tab order.
enum class WorkshopPreviewPage { home, search, library, player };
QString workshopPreviewPageName(WorkshopPreviewPage page);

struct PreviewCapture {
    QByteArray bytes;  // PNG or GIF
    QString error;     // empty on success
    bool ok() const { return error.isEmpty() && !bytes.isEmpty(); }
};

// Draws pages of the real main screen under a theme, off screen, as a PNG page, a PNG contact sheet or
// a GIF. The pages are drawn by a QML engine of its own in a window that is never shown: the views
// read their colours from the engine's ShellAppearance singleton, so the preview engine carries the
// previewed theme's look while the application keeps the active one. Encoding runs on a worker.
class ThemePreviewRenderer {
public:
    struct Request {
        Request() {}
        CustomThemeModel theme;
        Track track;
        QList<WorkshopPreviewPage> pages;
        bool animated = false;
        int gifSeconds = 1;
        int positionSeconds = 0;
        bool showLyrics = false;
        std::function<void(double)> progress;
        // The settle time before a page is taken (tests and the benchmark may shorten it).
        int settleMs = 700;
    };

    static QCoro::Task<PreviewCapture> capture(Request request);

    // The preview scheme of a theme (dark, its colours, the fixed roles).
    static QVariantMap previewThemeValue(const CustomThemeModel& theme);
};

// The renderer for views: renders into a file in the cache folder and shows it by address. A newer
// start supersedes a running one; its outcome is dropped.
class ThemePreviewJob : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(bool isGif READ isGif NOTIFY changed)
    Q_PROPERTY(qint64 byteSize READ byteSize NOTIFY changed)

public:
    explicit ThemePreviewJob(QObject* parent = nullptr);
    ~ThemePreviewJob() override;

    bool running() const { return m_running; }
    double progress() const { return m_progress; }
    QString error() const { return m_error; }
    QUrl imageUrl() const { return m_url; }
    bool isGif() const { return m_gif; }
    qint64 byteSize() const { return m_bytes.size(); }
    const QByteArray& bytes() const { return m_bytes; }

    // `themeJson` is the theme's JSON text; `pages` the tab indices.
    Q_INVOKABLE void start(const QString& themeJson, const QVariant& track, const QVariantList& pages, bool animated,
                           int gifSeconds, int positionSeconds, bool showLyrics);
    QCoro::Task<bool> run(ThemePreviewRenderer::Request request);
    Q_INVOKABLE void clear();
    // The most a preview may weigh; a larger one fails with the given text.
    void setSizeLimit(qint64 bytes, QString message) {
        m_limit = bytes;
        m_limitMessage = std::move(message);
    }
    void setProgress(double value);

Q_SIGNALS:
    void changed();
    void progressChanged();
    void finished(bool ok);

private:
    void removeFile();

    int m_generation = 0;
    bool m_running = false;
    double m_progress = 0;
    QString m_error;
    QUrl m_url;
    bool m_gif = false;
    QByteArray m_bytes;
    QString m_file;
    qint64 m_limit = 0;
    QString m_limitMessage;
};

}  // namespace sorvane
