#pragma once

#include "core/account/avatar_framing.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>

namespace sorvane {

class SorvaneAccountService;

// The sign-in and registration dialog's logic: its tab, the password visibility, its own error text
// and the two submissions. The account service's loading flag is shown as the dialog's. A result that
// arrives after the dialog closed is dropped.
class SorvaneAuthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isRegister READ isRegister NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
    Q_PROPERTY(QString directHost READ directHost CONSTANT)

public:
    explicit SorvaneAuthController(QObject* parent = nullptr);

    bool isRegister() const { return m_isRegister; }
    bool passwordHidden() const { return m_passwordHidden; }
    QString dialogError() const { return m_error; }
    bool loading() const;
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    QString directHost() const;

    // Selects a tab and clears a shown error; the typed texts stay.
    Q_INVOKABLE void selectTab(bool registration);
    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void submitLogin(const QString& login, const QString& password);
    Q_INVOKABLE void submitRegistration(const QString& username, const QString& email, const QString& displayName,
                                        const QString& password);

    // The device-ban notice's texts and its support button.
    Q_INVOKABLE static QString banReason(const QString& error);
    Q_INVOKABLE static QString banHelp(const QString& login);
    Q_INVOKABLE static bool openSupport();
    static QUrl supportUrl();

Q_SIGNALS:
    void changed();
    void succeeded();
    void banned(const QString& error, const QString& login);

private:
    QCoro::Task<> finish(QCoro::Task<bool> call, QString login);

    bool m_isRegister = false;
    bool m_passwordHidden = true;
    bool m_shown = true;
    bool m_running = false;
    QString m_error;
};

// The profile editor's logic: the fields' starting values, the favourites pickers, saving, and picking
// and uploading a new avatar (framed first unless it is a GIF). Framed files are deleted once uploaded.
class SorvaneEditProfileController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString displayName READ displayName NOTIFY userChanged)
    Q_PROPERTY(QString username READ username NOTIFY userChanged)
    Q_PROPERTY(QString bio READ bio NOTIFY userChanged)
    Q_PROPERTY(QString avatarAddress READ avatarAddress NOTIFY userChanged)
    Q_PROPERTY(bool avatarIsRemote READ avatarIsRemote NOTIFY userChanged)
    Q_PROPERTY(QString favoriteArtist READ favoriteArtist CONSTANT)
    Q_PROPERTY(QString favoriteTrack READ favoriteTrack CONSTANT)
    Q_PROPERTY(QUrl pickedAvatar READ pickedAvatar NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY changed)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
    Q_PROPERTY(QVariantList artistEntries READ artistEntries NOTIFY entriesChanged)
    Q_PROPERTY(QVariantList trackEntries READ trackEntries NOTIFY entriesChanged)

public:
    static constexpr int kLikedTrackEntries = 15;

    explicit SorvaneEditProfileController(QObject* parent = nullptr);

    QString displayName() const;
    QString username() const;
    QString bio() const;
    // The current user's avatar: an address to load, a local file, or empty.
    QString avatarAddress() const;
    bool avatarIsRemote() const { return avatarAddress().startsWith(QLatin1String("http")); }
    QString favoriteArtist() const { return m_favoriteArtist; }
    QString favoriteTrack() const { return m_favoriteTrack; }
    QUrl pickedAvatar() const { return m_picked; }
    bool uploading() const { return m_uploading; }
    bool saving() const { return m_saving; }
    QString dialogError() const { return m_error; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // {label, text}: the favourite artists' names; the loaded track first, then the first liked tracks.
    QVariantList artistEntries() const;
    QVariantList trackEntries() const;

    Q_INVOKABLE void save(const QString& displayName, const QString& username, const QString& bio,
                          const QString& favoriteArtist, const QString& favoriteTrack);
    // Opens the file picker; a GIF is uploaded as it is, any other image is handed to framingRequested.
    Q_INVOKABLE void pickAvatar();
    // Uploads a chosen file; `temporary` files (a framed export) are deleted after the upload.
    Q_INVOKABLE void uploadPicked(const QString& path, bool temporary);
    // Signs out.
    Q_INVOKABLE void signOut();

    // What pickAvatar does with a chosen path: true when it is uploaded without framing.
    static bool isUnframed(const QString& path);

Q_SIGNALS:
    void changed();
    void userChanged();
    void entriesChanged();
    void framingRequested(const QString& path);
    void saved();
    void avatarUploaded();
    void signedOut();

private:
    QCoro::Task<> runSave(QString displayName, QString username, QString bio, QString artist, QString track);
    QCoro::Task<> runPick();
    QCoro::Task<> runUpload(QString path, bool temporary);

    QString m_favoriteArtist;
    QString m_favoriteTrack;
    QUrl m_picked;
    bool m_uploading = false;
    bool m_saving = false;
    bool m_shown = true;
    QString m_error;
};

// The avatar framing dialog: loads the file's first frame, keeps the picture's pan and zoom, and writes
// the framed square as a PNG into the temporary folder.
class SorvaneAvatarCropperController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY loaded)
    Q_PROPERTY(bool loading READ loading NOTIFY loaded)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY loaded)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(double drawnWidth READ drawnWidth NOTIFY loaded)
    Q_PROPERTY(double drawnHeight READ drawnHeight NOTIFY loaded)
    Q_PROPERTY(double dx READ dx NOTIFY framingChanged)
    Q_PROPERTY(double dy READ dy NOTIFY framingChanged)
    Q_PROPERTY(double scale READ scale NOTIFY framingChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY framingChanged)
    Q_PROPERTY(double frameSide READ frameSide CONSTANT)

public:
    explicit SorvaneAvatarCropperController(QObject* parent = nullptr);

    QUrl imageUrl() const { return m_url; }
    bool loading() const { return m_loading; }
    bool hasImage() const { return !m_image.isNull(); }
    bool exporting() const { return m_exporting; }
    double drawnWidth() const { return m_drawn.width(); }
    double drawnHeight() const { return m_drawn.height(); }
    double dx() const { return m_framing.dx; }
    double dy() const { return m_framing.dy; }
    double scale() const { return m_framing.scale; }
    double zoom() const { return m_zoom; }
    double frameSide() const { return avatar::kFrameSide; }
    const avatar::Framing& framing() const { return m_framing; }

    Q_INVOKABLE void load(const QString& path);
    Q_INVOKABLE void reset();
    Q_INVOKABLE void setSliderZoom(double value);
    Q_INVOKABLE void panBy(double x, double y);
    Q_INVOKABLE void pinchBy(double factor, double centreX, double centreY);
    // Writes the framed PNG (after a short pause so the spinner shows) and emits exported, or shows the
    // failure through exportFailed. Ignored while an export runs.
    Q_INVOKABLE void exportFrame();

    // Where exports go (the temporary folder unless a test says otherwise).
    static void setExportFolderForTesting(const QString& folder);

Q_SIGNALS:
    void loaded();
    void framingChanged();
    void exportingChanged();
    void exported(const QString& path);
    void exportFailed(const QString& message);

private:
    QCoro::Task<> runExport();
    void setFraming(const avatar::Framing& framing);

    QUrl m_url;
    QImage m_image;
    QSizeF m_drawn{avatar::kFrameSide, avatar::kFrameSide};
    avatar::Framing m_framing;
    double m_zoom = 1.0;
    bool m_loading = true;
    bool m_exporting = false;
};

}  // namespace sorvane
