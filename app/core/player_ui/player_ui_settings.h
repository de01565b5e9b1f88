#pragma once

#include "core/platform/observable_service.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

namespace sorvane {

// The player-interface settings the bar reads (player layout and seek-bar style), taken from the
// player-interface settings service when one is wired (its "layout" and "sliderStyle" properties,
// re-read on its changed() signal), else their defaults "large" and "thin". Previews may override.
class PlayerUiSettings : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QString layout READ layout NOTIFY changed)
    Q_PROPERTY(QString sliderStyle READ sliderStyle NOTIFY changed)
    Q_PROPERTY(bool isVinyl READ isVinyl NOTIFY changed)

public:
    static PlayerUiSettings& instance();

    QString layout() const;
    QString sliderStyle() const;
    bool isVinyl() const { return layout() == QLatin1String("vinyl"); }

    // The settings service; null to fall back to the defaults.
    void setSource(QObject* service);
    QObject* source() const { return m_source; }
    // Empty texts drop an override.
    Q_INVOKABLE void setOverrides(const QString& layout, const QString& sliderStyle);

private:
    PlayerUiSettings() = default;
    QString readText(const char* name) const;

    QPointer<QObject> m_source;
    QMetaObject::Connection m_connection;
    QString m_layoutOverride;
    QString m_styleOverride;
};

}  // namespace sorvane
