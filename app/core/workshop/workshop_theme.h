#pragma once

#include "core/custom_themes/custom_theme_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane {

struct WorkshopAuthor {
    QString id;
    QString username = QStringLiteral("anonymous");
    QString displayName = QStringLiteral("Anonymous");
    std::optional<QString> rawAvatarUrl;

    // The stored address resolved on the active API host; empty when there is none.
    QString avatarUrl() const;
    static WorkshopAuthor fromJson(const QJsonObject& object);
};

// One listing of the workshop catalogue, as the server sent it. fromJson throws std::runtime_error for
// a present value of the wrong JSON kind (the colours excepted, which fall back to their defaults).
struct WorkshopTheme {
    QString id;
    QString name = QStringLiteral("Безымянная тема");
    QString description;
    QStringList tags;
    quint32 primaryColor = 0xFF1DB954;
    quint32 secondaryColor = 0xFF2ED970;
    quint32 backgroundColor = 0xFF080809;
    QString backgroundMode = QStringLiteral("solid");
    QString particleEffect = QStringLiteral("none");
    QString visualizerStyle = QStringLiteral("bars");
    int downloadsCount = 0;
    int likesCount = 0;
    bool hasAssets = false;
    QString rawDownloadUrl;
    QString rawPreviewUrl;
    QDateTime createdAt;
    WorkshopAuthor author;
    bool isLikedByMe = false;
    bool isOwner = false;
    std::optional<QJsonObject> themeJson;

    static WorkshopTheme fromJson(const QJsonObject& object);

    QString previewUrl() const;
    QString downloadUrl() const;
    // The listing id is a folder name and a path segment: one plain name, nothing that climbs or
    // splits (checked as the local theme id it becomes).
    bool hasSafeId() const;
    // The listing as a local theme, id "workshop_" + id. Throws std::runtime_error when the theme JSON
    // holds a mistyped value.
    CustomThemeModel toCustomThemeModel() const;
    // The same without the theme JSON: what the listing's own fields say. Never throws.
    CustomThemeModel toPlainCustomThemeModel() const;
};

}  // namespace sorvane
