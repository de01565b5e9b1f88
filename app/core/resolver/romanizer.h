#pragma once

#include <QString>

namespace sorvane {

// Latin spellings of the scripts whose names services also publish romanised: Cyrillic (the
// common Russian transliteration), Hangul (Revised Romanization, with the sound changes between
// syllables of one word) and kana (Hepburn, long vowels without their macron).
// Other characters are kept as they are; the result is lower case.
namespace romanizer {

// True when the text holds a letter of one of those scripts.
bool hasRomanizable(const QString& text);
QString romanize(const QString& text);

}  // namespace romanizer
}  // namespace sorvane
