#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

namespace sorvane {

class AudioPlayerService;
class ObsWidgetService;

// The overlay page: the overlay service itself for its switch and settings (the page binds to its
// properties and writes them back), the address's copy and open, the theme's colours, and the live
// preview's look, derived from the settings and the player at each change.
class ObsPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* service READ service CONSTANT)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor buttonColor READ buttonColor NOTIFY changed)
    Q_PROPERTY(bool buttonLabelBlack READ buttonLabelBlack NOTIFY changed)
    Q_PROPERTY(QVariantList styles READ styles NOTIFY changed)
    Q_PROPERTY(QVariantList autoHideChoices READ autoHideChoices NOTIFY changed)
    Q_PROPERTY(QVariantList backgrounds READ backgrounds NOTIFY changed)
    Q_PROPERTY(QVariantMap look READ look NOTIFY changed)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY changed)
    Q_PROPERTY(QString previewArtist READ previewArtist NOTIFY changed)

public:
    explicit ObsPageController(QObject* parent = nullptr);

    QObject* service() const;
    QColor primary() const;
    QColor buttonColor() const;
    bool buttonLabelBlack() const;
    QVariantList styles() const;
    QVariantList autoHideChoices() const;
    QVariantList backgrounds() const;
    QVariantMap look() const;
    QString previewTitle() const;
    QString previewArtist() const;

    Q_INVOKABLE QString percent(double value) const;
    // Puts the overlay address on the clipboard; the page shows the message it returns.
    Q_INVOKABLE QString copyAddress() const;
    Q_INVOKABLE void openAddress() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<AudioPlayerService> m_player;
};

}  // namespace sorvane
