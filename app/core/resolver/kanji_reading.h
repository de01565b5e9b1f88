#pragma once

#include <QString>

#include <optional>

namespace sorvane {

// Latin readings of Japanese text with kanji, through Debian's kakasi dictionary where the program was
// built with it and the dictionary is installed. Readings of names are guesses (a dictionary reads 米津 as
// "kometsu"), so a reading that differs is no proof of another name.
namespace kanjireading {

// True when the text holds a Han character.
bool hasKanji(const QString& text);
// Whether readings can be given on this system.
bool available();
// The text in Latin letters, lower case: kanji runs through the dictionary, kana, Hangul and Cyrillic
// through the romaniser. None when the text has kanji that cannot be read.
std::optional<QString> romanize(const QString& text);

}  // namespace kanjireading
}  // namespace sorvane
