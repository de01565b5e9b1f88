#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace sorvane {

class LyricsService;

// What the lyrics settings sheet shows and changes; it keeps nothing of its own, every value is read
// from the lyrics, font and player-interface services when they change.
class LyricsSettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY changed)
    Q_PROPERTY(QString kindText READ kindText NOTIFY changed)
    // 0 syllable-timed (accent), 1 line-timed, 2 untimed (orange).
    Q_PROPERTY(int kind READ kind NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString preferredProvider READ preferredProvider NOTIFY changed)
    Q_PROPERTY(int timeOffsetMs READ timeOffsetMs NOTIFY changed)
    Q_PROPERTY(QString offsetText READ offsetText NOTIFY changed)
    Q_PROPERTY(double lyricsFontScale READ lyricsFontScale NOTIFY changed)
    Q_PROPERTY(bool splitDualVocals READ splitDualVocals NOTIFY changed)

public:
    explicit LyricsSettingsController(QObject* parent = nullptr);
    // By hand (tests and screenshots); otherwise the service tree's.
    void setLyricsService(LyricsService* service);

    QString sourceName() const;
    QString kindText() const;
    int kind() const;
    bool isLoading() const;
    QString preferredProvider() const;
    int timeOffsetMs() const;
    QString offsetText() const;
    double lyricsFontScale() const;
    bool splitDualVocals() const;

    Q_INVOKABLE void choose(const QString& key);
    Q_INVOKABLE void setOffset(double ms);
    Q_INVOKABLE void setFontScale(double scale);
    Q_INVOKABLE void toggleDualVocals();
    Q_INVOKABLE void importFile();
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void changed();
    void imported();

private:
    LyricsService* service() const;
    mutable QPointer<LyricsService> m_service;
    bool m_byHand = false;
};

}  // namespace sorvane
