#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace sorvane {

// A lyrics text that cannot be read: the message is the one the import and the logs show.
class LyricsFormatError : public std::runtime_error {
public:
    explicit LyricsFormatError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The lyrics document: values in integer milliseconds of track time. Built once with designated
// initialisers and never changed afterwards; the lists are implicitly shared, so any number of
// holders (the service, the cache, the views) copy a document for the price of a pointer.
struct Syllable {
    QString text;
    qint64 start = 0;
    qint64 end = 0;
    bool joinsNext = false;
    bool emphasis = false;

    QJsonObject toJson() const;
    // Throws LyricsFormatError when a key holds a value of the wrong JSON type.
    static Syllable fromJson(const QJsonObject& object);
    bool operator==(const Syllable&) const = default;
};

struct LyricLine {
    QList<Syllable> words;
    qint64 start = 0;
    qint64 end = 0;
    std::optional<QString> translation;
    std::optional<QString> transliteration;
    // "v1"/"v2" from providers, or the agent of an imported line; "v2…" is the second singer.
    std::optional<QString> voice;
    bool backing = false;
    bool exactWhitespace = false;
    bool interlude = false;

    QString lineText() const;
    bool isSecondVoice() const { return voice && voice->startsWith(QLatin1String("v2")); }

    QJsonObject toJson() const;
    static LyricLine fromJson(const QJsonObject& object);
    bool operator==(const LyricLine&) const = default;
};

struct ParsedLyrics {
    QList<LyricLine> lines;
    bool wordLevel = false;
    // Facts about the source, stored with the document; only the writer and the copying steps read it.
    QJsonObject metadata;
    bool isSynced = true;

    bool isEmpty() const { return lines.isEmpty(); }
    bool hasValidTimings() const;

    // The one shared document without lines that providers answer when they find nothing.
    static const ParsedLyrics& empty();

    QJsonObject toJson() const;
    // One line of compact JSON with the keys in their written order ("metadata", "wordLevel",
    // "isSynced", "lines"), then the `extraKey` when given (the cache puts its provenance there).
    QByteArray toJsonText(const QString& extraKey = QString(), const QJsonValue& extraValue = QJsonValue()) const;
    static ParsedLyrics fromJson(const QJsonObject& object);
    bool operator==(const ParsedLyrics&) const = default;
};

}  // namespace sorvane
