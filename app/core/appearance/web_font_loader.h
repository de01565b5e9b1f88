#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace sorvane {

// Families of the web-font catalogue, fetched once through the application's HTTP client into a disk
// cache and registered with the toolkit; later starts (and offline ones) register them from the cache.
// The catalogue answers a CSS request with @font-face rules naming the font files.
class WebFontLoader : public QObject {
    Q_OBJECT

public:
    enum class State { Unknown, Loading, Loaded, Unavailable };

    // The catalogue's address; a setting, so that a deployment (or a test) can point elsewhere.
    static constexpr const char* kCatalogueKey = "sorvane_web_fonts_url";
    static constexpr const char* kDefaultCatalogue = "https://fonts.googleapis.com/css2";
    // The weights asked for: those the interface draws in.
    static constexpr const char* kWeights = "400;500;600;700;800";
    static constexpr qint64 kMaxCssBytes = 256 * 1024;
    static constexpr qint64 kMaxFontBytes = 8LL << 20;

    static WebFontLoader& instance();
    // Forgets the states (a restart in tests); registered fonts stay registered.
    void reset();

    State state(const QString& family) const { return m_states.value(family, State::Unknown); }
    // The folder of a family's cached files under the cache folder.
    static QString cacheFolder(const QString& family);
    // The font file addresses of a catalogue stylesheet: http(s) only, in order, without repeats.
    static QStringList fontUrls(const QByteArray& css);

    // Registers the family from the cache, else fetches it; true when it can be drawn. A second call
    // while one runs waits for nothing and answers false; the state tells when it is ready.
    QCoro::Task<bool> ensure(QString family);

Q_SIGNALS:
    // A family's state moved (loaded or unavailable).
    void familyChanged(const QString& family);

private:
    WebFontLoader() = default;
    bool registerFiles(const QString& family, const QList<QByteArray>& files);
    void setState(const QString& family, State state);

    QHash<QString, State> m_states;
};

}  // namespace sorvane
