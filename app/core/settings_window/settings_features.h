#pragma once

#include "core/settings_window/settings_sections.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sorvane::settings {

// One row of the settings search: a feature of the system and the page it is set on.
struct SettingFeature {
    QString title;
    QString description;
    Section section = Section::player;
    QStringList keywords;
};

// The 51 rows in their order. Two titles (My Wave's and power saving's) come in the language given.
QList<SettingFeature> buildFeatureTable(bool english);
// The process's table: built at its first use in the interface language of that moment (`english`
// of the first call) and kept as it is for the rest of the process.
const QList<SettingFeature>& featureTable(bool english);

// The rows matching a query, as indexes in table order. The query is trimmed and lower-cased and
// found as a substring of the lower-cased title, description or any keyword; nothing else is
// normalised (ё and е stay apart). A blank query matches nothing.
QList<int> matchFeatures(const QList<SettingFeature>& table, const QString& query);
// Whether the query leaves the rail's groups for the result list.
inline bool isSearching(const QString& query) { return !query.trimmed().isEmpty(); }

}  // namespace sorvane::settings
