#include "presence_pages_controllers.h"

#include "core/glyph/glyph_service.h"
#include "core/plugins/plugin_manager.h"

namespace sorvane {

QObject* PluginsPageController::manager() const { return &PluginManager::instance(); }

QString PluginsPageController::openFolder() const {
    if (PluginManager::instance().openPluginsDirectory()) return {};
    return QString::fromUtf8("Не удалось открыть папку плагинов: ") + PluginManager::instance().pluginsDirectory();
}

namespace {
struct PhoneModel {
    const char* model;
    const char* code;
    const char* description;
};
const PhoneModel kModels[] = {
    {"Nothing Phone (1)", "Spacewar (A063)", "5 зон • 15 сегментов свечения"},
    {"Nothing Phone (2)", "Pong (A065 / AIN065)", "11 зон • 33 сегмента • Дуга прогресса C1"},
    {"Nothing Phone (2a)", "Pacman (A142)", "3 зоны • 26 сегментов свечения"},
    {"Nothing Phone (2a) Plus", "PacmanPro (A142P)", "3 зоны • 26 сегментов свечения"},
    {"Nothing Phone (3) / (3a)", "Tetris (A059)", "36 сегментов подсветки"},
    {"Nothing Phone (4)", "Tetris4 (A069)", "Флагманская платформа • Новая архитектура Glyph"},
    {"Nothing Phone (4) Pro / Matrix", "Asteroids (A069P / A024)",
     "Точечная LED Matrix панель (13x13 / 25x25) • Marquee & Visualizer"},
};
}  // namespace

GlyphPageController::GlyphPageController(QObject* parent) : QObject(parent) {
    connect(&GlyphService::instance(), &GlyphService::changed, this, &GlyphPageController::changed);
}

QObject* GlyphPageController::service() const { return &GlyphService::instance(); }

QVariantList GlyphPageController::zones() const {
    const std::pair<const char*, const char*> zones[] = {
        {"E", "Нижняя полоса (!)"}, {"C", "Центральный круг"}, {"A", "Камера (верх)"},
        {"B", "Правая диагональ"}, {"D", "Левая диагональ"}};
    QVariantList out;
    for (const auto& [id, label] : zones)
        out.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("label"), QString::fromUtf8(label)}});
    return out;
}

bool GlyphPageController::isCurrentModel(int row, const QString& deviceModel) {
    if (row == 3) return deviceModel.contains(QLatin1String("A142P"));
    if (row == 5) return deviceModel.contains(QLatin1String("A069")) && !deviceModel.contains(QLatin1String("A069P"));
    return false;
}

QVariantList GlyphPageController::models() const {
    const QString device = GlyphService::instance().deviceModel();
    QVariantList out;
    int row = 0;
    for (const PhoneModel& m : kModels) {
        out.append(QVariantMap{{QStringLiteral("model"), QString::fromUtf8(m.model)}, {QStringLiteral("code"), QString::fromUtf8(m.code)},
                               {QStringLiteral("description"), QString::fromUtf8(m.description)},
                               {QStringLiteral("current"), isCurrentModel(row, device)}});
        ++row;
    }
    return out;
}

void DotMatrixController::setMode(int mode) {
    if (mode == m_matrix.mode()) return;
    m_matrix.setMode(mode);
    Q_EMIT changed();
}

QVariantList DotMatrixController::dots() const {
    QVariantList out;
    out.reserve(DotMatrix::kRows * DotMatrix::kColumns);
    for (int r = 0; r < DotMatrix::kRows; ++r)
        for (int c = 0; c < DotMatrix::kColumns; ++c) out.append(m_matrix.isDotActive(c, r));
    return out;
}

void DotMatrixController::tick() {
    m_matrix.tick();
    Q_EMIT changed();
}

QString DotMatrixController::testOnDevice() const {
    GlyphService::instance().testMatrixMarquee();
    return QString::fromUtf8("Команда бегущей строки отправлена на Glyph Matrix SDK!");
}

}  // namespace sorvane
