/*
 * Restyles the texts of an item tree from the base font each view gave them and the current
 * settings. visit() walks the tree and connects to the items it meets, and applyTo() works out one
 * text's font and writes it. The setters come back through restyle(), while the two slots catch
 * children and fonts that arrive later. Base and shown font are stored separately, so repeated
 * passes start from the view's own values and never scale an already scaled size.
 */
#include "window_text_style.h"

#include <QFont>

#include <cmath>

namespace sorvane {
namespace {

// What the item's view last gave it, kept on the item itself.
constexpr const char* kBaseSize = "_sorvaneBaseFontSize";
constexpr const char* kBasePoints = "_sorvaneBaseFontPoints";
constexpr const char* kBaseWeight = "_sorvaneBaseFontWeight";
constexpr const char* kBaseFamily = "_sorvaneBaseFontFamily";
constexpr const char* kShown = "_sorvaneShownFont";

// Qt Quick keeps these classes private, so they are matched by name, which also covers their
// subclasses.
bool isText(const QObject* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

}  // namespace

WindowTextStyle::WindowTextStyle(QObject* parent) : QObject(parent) {}

void WindowTextStyle::setRoot(QQuickItem* root) {
    if (root == m_root) return;
    m_root = root;
    Q_EMIT rootChanged();
    // Settings made before there was a root could not start anything, so they take effect here.
    if (m_started && m_root) visit(m_root);
    else if (m_scale != 1.0 || m_bold || !m_headingFamily.isEmpty() || !m_bodyFamily.isEmpty()) start();
}

void WindowTextStyle::setScale(double scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0) || scale == m_scale) return;
    m_scale = scale;
    Q_EMIT scaleChanged();
    restyle();
}

void WindowTextStyle::setBoldHeadings(bool bold) {
    if (bold == m_bold) return;
    m_bold = bold;
    Q_EMIT boldHeadingsChanged();
    restyle();
}

void WindowTextStyle::setHeadingFamily(const QString& family) {
    if (family == m_headingFamily) return;
    m_headingFamily = family;
    Q_EMIT familiesChanged();
    restyle();
}

void WindowTextStyle::setBodyFamily(const QString& family) {
    if (family == m_bodyFamily) return;
    m_bodyFamily = family;
    Q_EMIT familiesChanged();
    restyle();
}

void WindowTextStyle::setKeepFamily(const QString& family) {
    if (family == m_keepFamily) return;
    m_keepFamily = family;
    Q_EMIT familiesChanged();
    // A family to keep changes nothing by itself, so unlike the other setters this one does not
    // start the work.
    if (m_started) restyle();
}

void WindowTextStyle::restyle() {
    if (!m_started) start();
    else if (m_root) visit(m_root);
}

void WindowTextStyle::start() {
    if (!m_root) return;
    m_started = true;
    visit(m_root);
}

void WindowTextStyle::visit(QQuickItem* item) {
    // The first connection marks an item as known; later visits (a new scale) walk on through it.
    connect(item, SIGNAL(childrenChanged()), this, SLOT(onChildrenChanged()), Qt::UniqueConnection);
    if (isText(item)) {
        // A repeated unique connection answers false, so a later pass over a known text does not
        // rebase it.
        const bool first = connect(item, SIGNAL(fontChanged(QFont)), this, SLOT(onFontChanged()), Qt::UniqueConnection);
        applyTo(item, first);
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) visit(child);
}

void WindowTextStyle::onChildrenChanged() {
    auto* item = qobject_cast<QQuickItem*>(sender());
    if (!item) return;
    for (QQuickItem* child : item->childItems())
        // Known children already follow; a new one brings its whole subtree.
        if (connect(child, SIGNAL(childrenChanged()), this, SLOT(onChildrenChanged()), Qt::UniqueConnection)) visit(child);
}

void WindowTextStyle::onFontChanged() {
    if (m_writing || !sender()) return;
    // The view gave the text a new font: that is its new base.
    applyTo(sender(), true);
}

void WindowTextStyle::applyTo(QObject* text, bool rebase) {
    QFont font = text->property("font").value<QFont>();
    // On first sight the font is still the view's own, so all of it becomes the base.
    if (!text->property(kBaseSize).isValid()) {
        text->setProperty(kBaseSize, font.pixelSize());
        text->setProperty(kBasePoints, font.pointSizeF());
        text->setProperty(kBaseWeight, font.weight());
        text->setProperty(kBaseFamily, font.family());
    } else if (rebase) {
        // A view writes only what it binds (a size, or a weight): what still equals what was shown here
        // keeps its base.
        const QFont shown = text->property(kShown).value<QFont>();
        // With base 14 and scale 1.25 the text shows 18. If the view then changes only the weight,
        // the size still reads 18, equals the shown one, and the base stays 14.
        if (font.pixelSize() != shown.pixelSize() || font.pointSizeF() != shown.pointSizeF()) {
            text->setProperty(kBaseSize, font.pixelSize());
            text->setProperty(kBasePoints, font.pointSizeF());
        }
        if (font.weight() != shown.weight()) text->setProperty(kBaseWeight, font.weight());
        if (font.family() != shown.family()) text->setProperty(kBaseFamily, font.family());
    }
    const int basePixels = text->property(kBaseSize).toInt();
    const double basePoints = text->property(kBasePoints).toDouble();
    if (basePixels > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(basePixels * m_scale))));
    else if (basePoints > 0)
        font.setPointSizeF(basePoints * m_scale);
    // Headings are judged by the unscaled size, with points turned into pixels at 96 dpi: 15
    // points count as 20 pixels. A 16 pixel text shown at 24 stays body text.
    const double size = basePixels > 0 ? basePixels : basePoints * 4.0 / 3.0;
    const auto baseWeight = static_cast<QFont::Weight>(text->property(kBaseWeight).toInt());
    const bool heading = size >= kHeadingPixelSize;
    font.setWeight(m_bold && heading ? static_cast<QFont::Weight>(kHeadingWeight) : baseWeight);
    const QString baseFamily = text->property(kBaseFamily).toString();
    const QString& scoped = heading ? m_headingFamily : m_bodyFamily;
    // Falling back to the base family also restores it when a custom font is cleared.
    font.setFamily(scoped.isEmpty() || (!m_keepFamily.isEmpty() && baseFamily == m_keepFamily) ? baseFamily : scoped);
    text->setProperty(kShown, font);
    if (text->property("font").value<QFont>() == font) return;
    // Writing the font sends fontChanged straight back to onFontChanged, which must not take it
    // for the view's change.
    m_writing = true;
    text->setProperty("font", font);
    m_writing = false;
}

}  // namespace sorvane
