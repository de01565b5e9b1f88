#pragma once

#include "core/lyrics/models/lyrics_document.h"
#include "lyrics_panel_controller.h"

#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace sorvane {

// One lyrics line of the panel, painted in C++: a line-synced line as a soft-edged sweep over its
// visual lines, a word-timed or interlude line token by token on the spring curves. Only a sounding
// line repaints with the position; the others paint once per change of their inputs.
class KaraokeLineItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvane::LyricsPanelController* panel READ panel WRITE setPanel NOTIFY inputsChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY inputsChanged)
    Q_PROPERTY(QString fontFamily MEMBER m_family WRITE setFontFamily NOTIFY inputsChanged)
    Q_PROPERTY(double fontSize MEMBER m_fontSize WRITE setFontSize NOTIFY inputsChanged)
    Q_PROPERTY(bool rightAligned MEMBER m_rightAligned WRITE setRightAligned NOTIFY inputsChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // How far the drawing has gone from the resting look (0) to the sounding line's look (1); the view
    // animates it when `active` changes.
    Q_PROPERTY(double styleMix READ styleMix WRITE setStyleMix NOTIFY styleMixChanged)

public:
    explicit KaraokeLineItem(QQuickItem* parent = nullptr);

    LyricsPanelController* panel() const { return m_panel; }
    void setPanel(LyricsPanelController* panel);
    int index() const { return m_index; }
    void setIndex(int index);
    void setFontFamily(const QString& family);
    void setFontSize(double size);
    void setRightAligned(bool right);
    bool active() const { return m_active; }
    double styleMix() const { return m_styleMix; }
    void setStyleMix(double mix);

    void paint(QPainter* painter) override;

    // Which renderer a line gets: the spring line for word-timed documents and for interludes.
    static bool usesSpringLine(const ParsedLyrics& doc, const LyricLine& line) { return doc.wordLevel || line.interlude; }

Q_SIGNALS:
    void inputsChanged();
    void activeChanged();
    void styleMixChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct Token {
        QString text;
        qint64 start = 0;
        qint64 duration = 0;
        bool animated = false;  // timed: moves with the position
        bool letter = false;
        bool dot = false;
        bool rtl = false;
        QRectF box;             // in item coordinates, baseline at box.bottom() - descent
        double groupScale = 1;
    };
    void rebuild();
    void layoutTokens();
    void refreshState();
    QFont font() const;
    const LyricLine* line() const;
    void paintProgressive(QPainter* p, const LyricLine& line);
    void paintSpring(QPainter* p, const LyricLine& line);

    QPointer<LyricsPanelController> m_panel;
    int m_index = -1;
    QString m_family = QStringLiteral("SpicyLyrics");
    double m_fontSize = 27;
    bool m_rightAligned = false;
    bool m_active = false;
    double m_styleMix = 0;
    bool m_past = false;
    bool m_spring = false;
    bool m_rtlLine = false;
    QList<Token> m_tokens;
    QStringList m_visualLines;
    QMetaObject::Connection m_positionConnection;
};

}  // namespace sorvane
