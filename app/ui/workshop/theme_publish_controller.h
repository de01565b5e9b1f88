/*
 * Declares the QML-facing state of the publish dialog, with most values computed from a few fields
 * and from m_job. Nearly every property shares the changed() signal, while progress and statusText
 * use progressChanged(), so frequent progress steps do not make bindings re-read the lists. QML
 * uses the invokable methods, which start work and return at once; C++ code can await
 * renderPreview() and publishNow() for their result. Those two coroutines do not check busy()
 * themselves, so a direct caller has to.
 */
#pragma once

#include "core/custom_themes/custom_theme_model.h"
#include "core/models/track.h"
#include "ui/workshop/theme_preview_renderer.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>

namespace sorvane {

// The publish dialog's logic: the theme and sample track choices, the screens of the preview (one to
// four, in selection order), still or GIF, the rendering with its status text, and the publication.
// All its texts are Russian.
class ThemePublishController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList themeNames READ themeNames NOTIFY changed)
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY changed)
    Q_PROPERTY(QStringList trackNames READ trackNames NOTIFY changed)
    Q_PROPERTY(int trackIndex READ trackIndex NOTIFY changed)
    Q_PROPERTY(QString trackTitle READ trackTitle NOTIFY changed)
    Q_PROPERTY(QVariantList pages READ pages NOTIFY changed)
    Q_PROPERTY(bool gif READ gif NOTIFY changed)
    Q_PROPERTY(int gifSeconds READ gifSeconds NOTIFY changed)
    Q_PROPERTY(int previewSecond READ previewSecond NOTIFY changed)
    Q_PROPERTY(int maxSecond READ maxSecond NOTIFY changed)
    Q_PROPERTY(int secondSteps READ secondSteps NOTIFY changed)
    Q_PROPERTY(bool openLyrics READ openLyrics NOTIFY changed)
    Q_PROPERTY(bool playerSelected READ playerSelected NOTIFY changed)
    Q_PROPERTY(bool rendering READ rendering NOTIFY changed)
    Q_PROPERTY(bool publishing READ publishing NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
    Q_PROPERTY(QUrl previewUrl READ previewUrl NOTIFY changed)
    Q_PROPERTY(bool previewIsGif READ previewIsGif NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY progressChanged)
    Q_PROPERTY(QString pagesSummary READ pagesSummary NOTIFY changed)

public:
    // 3 * 1024 * 1024 bytes. The message below names the same limit in words, so change both
    // together.
    static constexpr qint64 kMaxPreviewBytes = 3145728;
    static QString sizeLimitText() {
        return QStringLiteral("Превью больше 3 МБ. Уменьши длительность GIF или выбери меньше экранов.");
    }

    explicit ThemePublishController(QObject* parent = nullptr);

    // The active theme first, then the user's themes; the player's tracks, else the demo track.
    Q_INVOKABLE void reset();
    // Sets the choices directly, without consulting the player or the theme manager; reset()
    // gathers its data and ends here.
    void setChoices(const CustomThemeModel& theme, const QList<CustomThemeModel>& themes, const QList<Track>& tracks);

    QStringList themeNames() const;
    int themeIndex() const { return m_themeIndex; }
    QStringList trackNames() const;
    int trackIndex() const { return m_trackIndex; }
    QString trackTitle() const;
    QVariantList pages() const;
    bool gif() const { return m_gif; }
    int gifSeconds() const { return m_gifSeconds; }
    int previewSecond() const { return m_previewSecond; }
    int maxSecond() const;
    // One step per second up to 180, then a fixed 180: a 95-second track gives 95 steps, a
    // 198-second one 180 steps of 1.1 seconds. Fractional positions are rounded in
    // setPreviewSecond().
    int secondSteps() const { return maxSecond() <= 180 ? maxSecond() : 180; }
    bool openLyrics() const { return m_openLyrics; }
    bool playerSelected() const { return m_pages.contains(WorkshopPreviewPage::player); }
    bool rendering() const { return m_job.running(); }
    bool publishing() const { return m_publishing; }
    // The gate for every setter here and for render() and publish(). It covers both phases of
    // publishNow(): the job runs during the first, m_publishing is set during the second.
    bool busy() const { return rendering() || m_publishing; }
    // Derived from the job's bytes rather than a flag, so clearing the job is enough to make the
    // next publish() render again.
    bool hasPreview() const { return !m_job.bytes().isEmpty(); }
    QUrl previewUrl() const { return m_job.imageUrl(); }
    bool previewIsGif() const { return m_job.isGif(); }
    QString error() const { return m_error; }
    double progress() const { return m_job.progress(); }
    // Depends on the page count and GIF mode as well as progress; those two cannot change through
    // the setters while a render runs.
    QString statusText() const { return statusTextFor(progress(), int(m_pages.size()), m_gif); }
    QString pagesSummary() const;
    const QByteArray& previewBytes() const { return m_job.bytes(); }
    // Unchecked access: it relies on setChoices() leaving at least one theme and selectTheme()
    // rejecting bad indices. The reference lasts only until m_themes is next changed.
    const CustomThemeModel& selectedTheme() const { return m_themes[m_themeIndex]; }

    Q_INVOKABLE void selectTheme(int index);
    Q_INVOKABLE void togglePage(int page);
    Q_INVOKABLE void selectTrack(int index);
    Q_INVOKABLE void setPreviewSecond(double value);
    Q_INVOKABLE void setOpenLyrics(bool open);
    Q_INVOKABLE void setGif(bool gif);
    Q_INVOKABLE void setGifSeconds(double value);
    Q_INVOKABLE void render();
    // Takes the tags as one comma-separated text, which parseTags() splits when the upload starts.
    Q_INVOKABLE void publish(const QString& description, const QString& tags);
    // The dialog closed: what still runs finishes without touching it.
    Q_INVOKABLE void close() { m_open = false; }

    // Resolves to true once the job has succeeded; on failure error() holds the reason, provided
    // the dialog is still open.
    QCoro::Task<bool> renderPreview();
    // Resolves to the service's result, even if the dialog closed during the upload; it is false
    // if the dialog closed during the render before it.
    QCoro::Task<bool> publishNow(QString description, QString tags);

    static QStringList parseTags(const QString& text);
    static QString statusTextFor(double progress, int pages, bool gif);
    static int maxSecondFor(qint64 durationMs);
    static QString pageLabel(WorkshopPreviewPage page);
    // The renderer's settle time (tests shorten it).
    void setSettleMs(int ms) { m_settleMs = ms; }

Q_SIGNALS:
    // Emitted after the fields are updated, so a handler can read the new state directly.
    void changed();
    void progressChanged();
    // Emitted only on success while the dialog is open, after a changed().
    void published();

private:
    void invalidate();

    // Never empty once the constructor has run; the first entry is the default choice.
    QList<CustomThemeModel> m_themes;
    int m_themeIndex = 0;
    QList<Track> m_tracks;
    int m_trackIndex = 0;
    // Holds no duplicates and at least one page; its order is the order of selection.
    QList<WorkshopPreviewPage> m_pages{WorkshopPreviewPage::player};
    bool m_gif = false;
    // Kept between 1 and 8 by setGifSeconds().
    int m_gifSeconds = 4;
    // Kept between 0 and maxSecond(), so whatever changes the track must clamp it again.
    int m_previewSecond = 0;
    bool m_openLyrics = false;
    bool m_publishing = false;
    // Cleared when a render or an upload starts, not when a choice changes, so the last failure
    // stays readable until the next attempt.
    QString m_error;
    // Read by the coroutines after a wait, to decide whether an outcome still needs reporting.
    bool m_open = true;
    int m_settleMs = 700;
    // Owns the rendered bytes, the image address, the running state and the progress that the
    // getters above pass on.
    ThemePreviewJob m_job;
};

}  // namespace sorvane
