#pragma once

#include "core/platform/ordered_json.h"
#include "core/appearance/background_service.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace sorvane {

// One user theme: every appearance choice the appearance services hold apart, as one value. Its JSON
// text is the same in the settings store, in a theme package and towards the workshop.
struct CustomThemeModel {
    QString id;
    QString name;
    quint32 primaryColor = 0;  // ARGB
    quint32 secondaryColor = 0;
    quint32 backgroundColor = 0;
    std::optional<quint32> buttonColor;
    BackgroundMode backgroundMode = BackgroundMode::solid;
    std::optional<QString> backgroundPath;
    double backgroundSpeed = 1.0;
    double backgroundBlur = 0.0;
    double backgroundDim = 0.4;
    double backgroundOpacity = 1.0;
    QString particleEffect = QStringLiteral("none");
    int particleDensity = 80;
    double particleSpeed = 1.0;
    bool particleOverlayAll = false;
    std::optional<QString> cursorPath;
    double cursorHotspotX = 0.0;
    double cursorHotspotY = 0.0;
    double cursorSize = 28.0;
    std::optional<QString> customCoverPath;
    double customCoverSpeed = 1.0;
    bool customCoverOverrideAll = false;
    QString visualizerStyle = QStringLiteral("bars");
    std::optional<QString> visualizerImagePath;
    bool visualizerImagePulse = true;
    std::optional<QString> customParticleImagePath;
    double customParticleSize = 24.0;
    QString customParticleType = QStringLiteral("fall");
    std::optional<QString> customFontPath;
    QString customFontScope = QStringLiteral("all");

    static constexpr const char* kDefaultName = "Моя тема";

    // The 31 members in their fixed order, each value already written (null for an absent one, whole
    // reals with their ".0").
    WrittenMembers toJson() const;
    // The compact text of toJson().
    QByteArray encodeJson() const;
    // Tolerant of missing and null values; a present value of the wrong JSON kind throws
    // std::runtime_error, so a malformed theme is never half-read.
    static CustomThemeModel fromJson(const QJsonObject& object);
    // std::nullopt for text that is not a JSON object or holds a mistyped value; never throws.
    static std::optional<CustomThemeModel> decodeJson(const QByteArray& text);

    // Replaces only the given values; an absent argument keeps the field, so no path can be cleared.
    struct Changes {
        std::optional<QString> id{}, name{}, backgroundPath{}, cursorPath{}, customCoverPath{}, visualizerImagePath{},
            customParticleImagePath{}, customFontPath{};
    };
    CustomThemeModel copyWith(const Changes& changes) const;
    bool hasLocalAssets() const;

    bool operator==(const CustomThemeModel&) const = default;
};

}  // namespace sorvane
