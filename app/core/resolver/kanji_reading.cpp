#include "kanji_reading.h"

#include "core/resolver/romanizer.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

#ifdef SORVANE_HAVE_KAKASI
#include <iconv.h>
// The library's header declares C functions without saying so.
extern "C" {
#include <libkakasi.h>
}
#endif

namespace sorvane::kanjireading {
namespace {

bool isHan(QChar ch) { return ch.script() == QChar::Script_Han || ch.unicode() == 0x3005 || ch.unicode() == 0x3006; }  // 々 〆
bool isKanaOrMark(QChar ch) {
    const char16_t c = ch.unicode();
    return (c >= 0x3041 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF);
}

#ifdef SORVANE_HAVE_KAKASI

// The dictionary's state is global to the library: one reading at a time, and readings kept.
QMutex& lock() {
    static QMutex mutex;
    return mutex;
}

// The library ends the process when a dictionary cannot be opened, so both are looked for first.
bool dictionariesPresent() {
    auto present = [](const char* variable, const char* fallback) {
        const QByteArray path = qEnvironmentVariableIsSet(variable) ? qgetenv(variable) : QByteArray(fallback);
        const QFileInfo info(QString::fromLocal8Bit(path));
        return info.isFile() && info.isReadable();
    };
    return present("KANWADICTPATH", "/usr/share/kakasi/kanwadict") && present("ITAIJIDICTPATH", "/usr/share/kakasi/itaijidict");
}

bool started() {
    static const bool ok = [] {
        if (!dictionariesPresent()) return false;
        // Kanji, hiragana and katakana to Latin, words parted by spaces; the text travels as EUC-JP.
        static char name[] = "kakasi", ja[] = "-Ja", ha[] = "-Ha", ka[] = "-Ka", spaces[] = "-s";
        static char* argv[] = {name, ja, ha, ka, spaces, nullptr};
        return kakasi_getopt_argv(5, argv) == 0;
    }();
    return ok;
}

std::optional<QByteArray> convert(const char* from, const char* to, const QByteArray& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    QByteArray out(in.size() * 4 + 16, '\0');
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;  // a character EUC-JP lacks
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

// Long vowels as the romaniser writes them (とうきょう "tokyo"), so that both kinds of reading agree.
QString foldLongVowels(QString text) {
    text.replace(QLatin1String("ou"), QLatin1String("o")).replace(QLatin1String("oo"), QLatin1String("o"));
    text.replace(QLatin1String("uu"), QLatin1String("u"));
    return text;
}

std::optional<QString> readRun(const QString& run) {
    thread_local QHash<QString, std::optional<QString>> readings;
    if (const auto it = readings.constFind(run); it != readings.constEnd()) return *it;
    std::optional<QString> reading;
    if (std::optional<QByteArray> euc = convert("UTF-8", "EUC-JP", run.toUtf8())) {
        QByteArray out;
        {
            const QMutexLocker locker(&lock());
            char* text = kakasi_do(euc->data());  // its own copy: the library takes a writable text
            if (text) {
                out = QByteArray(text);
                kakasi_free(text);
            }
        }
        if (const std::optional<QByteArray> utf8 = convert("EUC-JP", "UTF-8", out); utf8 && !utf8->trimmed().isEmpty())
            reading = foldLongVowels(QString::fromUtf8(*utf8).toLower().simplified());
    }
    if (readings.size() > 2048) readings.clear();
    readings.insert(run, reading);
    return reading;
}

#endif

}  // namespace

bool hasKanji(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() >= 0x3005 && isHan(ch); });
}

bool available() {
#ifdef SORVANE_HAVE_KAKASI
    const QMutexLocker locker(&lock());
    return started();
#else
    return false;
#endif
}

std::optional<QString> romanize(const QString& text) {
    if (!hasKanji(text)) return romanizer::romanize(text);
    if (!available()) return std::nullopt;
#ifdef SORVANE_HAVE_KAKASI
    // Kanji with the kana round them go to the dictionary together (駆ける is one word); the rest to the
    // romaniser.
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        bool kanji = false;
        while (end < text.size() && (isHan(text[end]) || isKanaOrMark(text[end]))) kanji |= isHan(text[end++]);
        if (end == i) {
            while (end < text.size() && !isHan(text[end]) && !isKanaOrMark(text[end])) ++end;
            out += romanizer::romanize(text.mid(i, end - i));
        } else if (kanji) {
            const std::optional<QString> reading = readRun(text.mid(i, end - i));
            if (!reading) return std::nullopt;
            out += QLatin1Char(' ') + *reading + QLatin1Char(' ');
        } else {
            out += romanizer::romanize(text.mid(i, end - i));
        }
        i = end;
    }
    return out.simplified();
#else
    return std::nullopt;
#endif
}

}  // namespace sorvane::kanjireading
