#pragma once

#include "core/lyrics/models/lyrics_document.h"
#include "lyrics_panel_controller.h"

#include <QBrush>
#include <QFont>
#include <QGlyphRun>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace sorvane {

// One lyrics line of the panel, painted in C++: a line-synced line as a soft-edged sweep over its
// visual lines, a word-timed or interlude line token by token on the spring curves. Only a sounding
// line follows the position, and it repaints only where its picture changed (the tokens whose look
// moved), so a line resting between words costs nothing; the others paint once per change of their
// inputs.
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
    // What a token looks like at one moment, in the steps it is drawn at: two equal looks draw the same
    // pixels, so an unchanged look needs no repaint.
    struct TokenLook {
        bool still = true;     // the resting token: white, at its group's scale
        qint16 scale = 64;     // drawn scale × 64 (before the group's scale)
        qint32 lift = 0;       // px × 64
        // Where the baseline lands: the device row where text is put on whole rows, else the lift.
        qint32 row = 0;
        quint8 alpha = 255;    // the colour, or the gradient's sung end
        quint8 alphaTo = 255;  // the gradient's unsung end
        bool gradient = false;
        qint32 from = 0, to = 0;  // the gradient's ends, px × 16
        // The lift itself is left out: on whole rows two lifts that land on one row draw the same.
        bool operator==(const TokenLook& o) const {
            return still == o.still && scale == o.scale && row == o.row && alpha == o.alpha && alphaTo == o.alphaTo
                   && gradient == o.gradient && from == o.from && to == o.to;
        }
    };
    // The whole line's picture for the position: the tokens' looks, an interlude's scale and opacity,
    // or each visual line's sweep.
    struct Picture {
        QList<TokenLook> tokens;
        qint32 lineScale = 256, lineOpacity = 256;  // × 256
        QList<qint32> sweep;                        // per visual line: -1 unsung, -2 sung, else front px × 16
        bool wholeRows = false;                     // the tokens' baselines are put on whole device rows
        bool operator==(const Picture&) const = default;
    };
    // A text shaped once at layout: painting it each frame then skips the shaper.
    struct Shaped {
        QList<QGlyphRun> runs;
        double ascent = 0;  // the baseline below the runs' origin
        QRectF bounds;      // the ink around the baseline's start
        static Shaped of(const QString& text, const QFont& font);
        void draw(QPainter* p, const QPointF& baseline) const;
        // In a gradient, through a layer (the raster engine's gradient text wakes its thread pool).
        void draw(QPainter* p, const QPointF& baseline, const QGradient& gradient) const;
    };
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
        double advance = 0;     // unscaled
        Shaped shaped;
    };
    void rebuild();
    void layoutTokens();
    void shapeTexts();
    void refreshState();
    QFont font() const;
    const LyricLine* line() const;
    void paintProgressive(QPainter* p, const Picture& picture);
    void paintSpring(QPainter* p, const Picture& picture);
    Picture picture(const LyricLine& line) const;
    TokenLook lookOf(const Token& token, qint64 positionMs, bool reduced, bool wholeRows) const;
    // Where a token in a look may draw, its glyphs' overhang included.
    QRectF extent(const Token& token, const TokenLook& look) const;
    // A frame of the sounding line: repaint what changed.
    void positionMoved();
    // The look changed in a way the position does not drive (style, state, layout): paint it all anew.
    void repaintAll();
    double deviceRatio() const;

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
    double m_descent = 0;
    QStringList m_visualLines;
    QList<double> m_visualWidths;
    QList<Shaped> m_visualShaped;
    bool m_shapedReady = false;  // shaped at the first paint after a layout, not at each of a row's set-up steps
    QMetaObject::Connection m_positionConnection;
    // What the next paint draws (and the last one drew); refreshed at paint time when not valid.
    Picture m_shown;
    bool m_shownValid = false;
};

}  // namespace sorvane
