#pragma once

#include "core/settings_window/settings_sections.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sorvane::settings {

// The page table: the view (a QML file of the application's module, without ".qml") each page of
// the window shows. A page whose view is not built yet has none, and the window shows the shell's
// "not built yet" answer in its body. Adding a page is adding its view's name here; the settings
// test loads every named view.
struct PageEntry {
    Section section;
    const char* view;  // null: not built yet
};
const QList<PageEntry>& pageTable();
QString pageView(Section section);

// One tile of a choice row: the value it stands for, its label and its glyph (an icon address).
struct Choice {
    QString id;
    QString label;
    QString icon;
};
QList<Choice> playerLayoutChoices(bool english);
QList<Choice> sliderStyleChoices(bool english);
// The slider of the fade length: 100 to 1500 ms in steps of 50.
inline constexpr int kFadeMinMs = 100;
inline constexpr int kFadeMaxMs = 1500;
inline constexpr int kFadeStepMs = 50;

// One option of the language page.
struct LanguageOption {
    QString language;  // "ru" or "en"
    QString flag;
    QString title;
    QString nativeName;
    QString subtitle;
};
QList<LanguageOption> languageOptions(bool english);

// The local files page's format chips, the same in both languages, and the extensions its file
// picker offers (in that order).
QStringList localFormatChips();
QStringList localPickerExtensions();

}  // namespace sorvane::settings
