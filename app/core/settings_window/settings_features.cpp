#include "settings_features.h"

namespace sorvane::settings {

namespace {

struct Row {
    const char* title;
    const char* titleEn;  // null: the title is the same in both languages
    Section section;
    const char* description;
    std::initializer_list<const char*> keywords;
};

const Row kRows[] = {
    {"Размер шрифта и масштаб текста", nullptr, Section::font,
     "Глобальное масштабирование размера шрифтов интерфейса (85% - 130%)",
     {"шрифт", "размер", "масштаб", "font", "size", "scale", "текст", "читаемость", "мелкий", "крупный"}},
    {"Семейство шрифта интерфейса", nullptr, Section::font,
     "Выбор гарнитуры: Onest, Manrope, Inter, Adwaita, JetBrains Mono и др.",
     {"шрифт", "семейство", "гарнитура", "font family", "onest", "manrope", "inter", "roboto", "mono"}},
    {"Жирные заголовки", nullptr, Section::font, "Выделять названия разделов и списков более плотным начертанием",
     {"жирные", "заголовки", "bold", "начертание", "headings", "шрифт"}},
    {"Масштаб интерфейса (UI Scale)", nullptr, Section::appearance, "Масштабирование элементов интерфейса, окон и кнопок",
     {"масштаб", "интерфейс", "зум", "ui", "scale", "окно", "размер кнопок"}},
    {"Тема оформления (OLED, Кибер-Обсидиан, Динамическая)", nullptr, Section::appearance,
     "Переключение цветовых стилей: Чистый черный OLED, Неон, Dopamine",
     {"тема", "акцент", "цвет", "розовый", "зеленый", "theme", "accent", "color", "oled", "обсидиан"}},
    {"Пользовательский цвет кнопок", nullptr, Section::appearance,
     "Настройка индивидуального оттенка кнопок и элементов управления",
     {"кнопки", "цвет кнопок", "акцент", "розовый", "палитра", "кастомный цвет"}},
    {"Прозрачность окна", nullptr, Section::appearance, "Настройка прозрачности и размытия оконного фрейма на десктопе",
     {"прозрачность", "окно", "opacity", "стекло", "акрил", "mica", "блюр"}},
    {"Метка 18+ (Explicit контент)", nullptr, Section::player,
     "Включение или скрытие бейджа 18+ на треках с ненормативной лексикой",
     {"18+", "explicit", "ненормативная", "мат", "фильтр", "badge", "метка"}},
    {"Вид и макет плеера", nullptr, Section::player, "Выбор компоновки: Стандартный, Ретро-винил или Полноразмерный",
     {"макет", "плеер", "винил", "большой", "компактный", "layout", "player"}},
    {"Стиль слайдера прогресса трека", nullptr, Section::player, "Обычный, тонкий, плавный, волнистый или капсульный слайдер",
     {"слайдер", "ползунок", "прогресс", "slider", "wave", "волнистый", "капсула", "тонкий"}},
    {"Панель очереди треков", nullptr, Section::player, "Отображение и скрытие списка следующих песен в плеере",
     {"очередь", "queue", "следующие треки", "плейлист очереди"}},
    {"Положение очереди (Снизу / Слева / Справа)", nullptr, Section::player, "Выбор стороны отображения боковой панели очереди",
     {"положение очереди", "слева", "справа", "снизу", "queue position"}},
    {"Резервный источник аудио (Hitmo)", nullptr, Section::player,
     "Автоматический поиск треков при региональных ограничениях стримингов",
     {"hitmo", "хитмо", "резервный", "fallback", "источник", "звук", "обход ограничений"}},
    {"Плавное нарастание и затухание (Volume Fade)", nullptr, Section::player,
     "Мягкий переход громкости при паузе, старте и смене треков без щелчков",
     {"fade", "затухание", "громкость", "плавное", "щелчки", "volume fade"}},
    {"Длительность затухания громкости", nullptr, Section::player,
     "Точная калибровка времени затухания звука в миллисекундах (100 - 1500 мс)",
     {"мс", "длительность", "время затухания", "fade duration", "громкость"}},
    {"Разделение вокальных партий (Dual Vocals)", nullptr, Section::player,
     "Построчное разделение мужских и женских голосов в синхронном тексте",
     {"вокал", "партии", "дуэт", "split", "dual vocals", "мужской", "женский"}},
    {"Бесшовный кроссфейд (Crossfade)", nullptr, Section::player, "Плавное наложение конца одного трека на начало следующего",
     {"кроссфейд", "crossfade", "сведение", "бесшовный", "переход"}},
    {"Синхронизированные слова песен (Караоке)", nullptr, Section::player,
     "Пословное караоке, подсветка слогов, автопрокрутка текста",
     {"караоке", "слова", "текст", "lyrics", "karaoke", "синхронизация"}},
    {"Транслитерация текста (Ромадзи / Пиньинь / Кириллица)", nullptr, Section::player,
     "Фонетическая транскрипция японских, корейских и китайских иероглифов",
     {"ромадзи", "romaji", "пиньинь", "транслит", "иероглифы", "японский", "корейский"}},
    {"Перевод текста песни", nullptr, Section::player, "Отображение синхронного перевода строк на русский язык",
     {"перевод", "translate", "русский перевод", "слова с переводом"}},
    {"Мини-окно караоке поверх окон", nullptr, Section::player, "Компактный плавающий виджет с текущей строкой текста песни",
     {"мини караоке", "поверх всех окон", "floating lyrics", "мини плеер"}},
    {"Кэш аудио и оффлайн хранилище", nullptr, Section::storage,
     "Очистка кэша треков, размер дискового пространства и сохраненные файлы",
     {"кэш", "хранилище", "очистить", "память", "cache", "storage", "место", "диск"}},
    {"Автозагрузка треков в оффлайн при прослушивании", nullptr, Section::storage,
     "Автоматически сохранять воспроизводимые треки на диск без интернета",
     {"автозагрузка", "скачивание", "оффлайн", "download", "autodownload", "без интернета"}},
    {"Фоновое кэширование следующего трека", nullptr, Section::storage, "Предварительная загрузка аудио для мгновенного переключения",
     {"предзагрузка", "кэширование", "быстрое переключение", "буфер"}},
    {"Очистка кэша песен и потоков", nullptr, Section::storage, "Удаление временных медиа-файлов и освобождение места на диске",
     {"очистить кэш", "освободить место", "удалить кэш", "чистка"}},
    {"Управление локальной медиатекой (Файлы на ПК)", nullptr, Section::storage,
     "Папки с музыкой на компьютере, сканирование MP3, FLAC, WAV, OPUS",
     {"локальная музыка", "файлы", "папка", "диск", "пк", "компьютер", "local", "mp3", "flac"}},
    {"Прямое подключение к сети", nullptr, Section::network, "Работа напрямую без использования прокси-серверов и VPN-туннелей",
     {"прямое", "direct", "без прокси", "обычное подключение"}},
    {"Системный прокси Windows / ОС", nullptr, Section::network,
     "Автоматическое использование сетевого прокси из системных параметров",
     {"системный прокси", "windows proxy", "прокси ос", "system proxy"}},
    {"Подписка обхода блокировок (Sing-box)", nullptr, Section::network,
     "Подключение через ссылку на подписку: VLESS, Reality, Shadowsocks, Trojan",
     {"sing-box", "vless", "reality", "shadowsocks", "подписка", "vpn", "обход"}},
    {"HTTP и HTTPS прокси", nullptr, Section::network, "Настройка адреса, порта и учетных данных HTTP-прокси",
     {"http", "https", "прокси", "порт", "ip", "авторизация"}},
    {"SOCKS5 прокси", nullptr, Section::network, "Подключение через SOCKS5 сервер с аутентификацией",
     {"socks", "socks5", "прокси", "безопасный прокси"}},
    {"WireGuard и AmneziaWG (.conf файл)", nullptr, Section::network, "Загрузка конфигурационного файла туннеля напрямую в плеер",
     {"wireguard", "amnezia", "conf", "туннель", "vpn файл"}},
    {"Zapret (Обход блокировок DPI tpws)", nullptr, Section::network,
     "Встроенный локальный обход замедлений и блокировок без изменения IP",
     {"zapret", "tpws", "dpi", "ютуб", "обход ютуба", "запрет"}},
    {"Сервера Sorvane Cloud (API и Jam)", nullptr, Section::network,
     "Выбор шлюза синхронизации: Автовыбор, Прямой или Глобальный Cloudflare",
     {"сервера", "сервер", "sorvane cloud", "api", "jam", "endpoint", "шлюз"}},
    {"Аккаунт Sorvane и облачная синхронизация", nullptr, Section::sorvane,
     "Авторизация, облачные плейлисты, синхронизация лайков и профиля",
     {"sorvane", "сорвейн", "аккаунт", "профиль", "облако", "синхронизация"}},
    {"Мастер первоначальной настройки Sorvane", nullptr, Section::sorvane,
     "Повторный запуск интерактивного пошагового визарда приветствия",
     {"мастер", "первоначальная", "настройка", "onboarding", "wizard", "старт"}},
    {"Sorvane Jam (Совместное прослушивание)", nullptr, Section::sorvane,
     "Слушайте музыку вместе с друзьями в реальном времени в виртуальных комнатах",
     {"jam", "джем", "друзья", "комната", "совместно", "слушать вместе"}},
    {"YouTube Music и InnerTube", nullptr, Section::youtube, "Поиск, стриминг и импорт cookies.txt для премиум сессий",
     {"youtube", "ютуб", "innertube", "cookies", "куки", "видео"}},
    {"Spotify интеграция и личный Client ID", nullptr, Section::spotify,
     "Авторизация в Spotify, тексты песен, плейлисты и личный API ключ",
     {"spotify", "спотифай", "client id", "секрет", "логин", "плейлисты спотифай"}},
    {"Яндекс Музыка (Моя волна и HQ звук)", "Yandex Music (My Wave & HQ Audio)", Section::yandex,
     "Подключение Яндекс аккаунта, доступ к плейлистам и персональной волне",
     {"яндекс", "yandex", "моя волна", "токен", "hq", "яндекс музыка"}},
    {"SoundCloud аккаунт и треки", nullptr, Section::soundcloud, "Вход в SoundCloud через Web Login, доступ к инди-музыке и миксам",
     {"soundcloud", "саундклауд", "лайки", "миксы", "web login"}},
    {"Фоновая оптимизация и энергосбережение", "Background Optimization & Power Saving", Section::performance,
     "Заморозка анимаций при сворачивании окна (~0% нагрузки на процессор)",
     {"производительность", "энергосбережение", "cpu", "gpu", "нагрузка", "батарея"}},
    {"Эффекты частиц (Снег, Сакура, Звёзды)", nullptr, Section::performance,
     "Настройка плотности частиц или их полное отключение для слабых ПК",
     {"частицы", "снег", "сакура", "эффекты", "fps", "плотность"}},
    {"Аудио-визуализатор и спектр", nullptr, Section::performance, "Живая анимация частот, реагирующая на громкость и темп музыки",
     {"визуализатор", "эквалайзер", "спектрограмма", "волны", "анимация звука"}},
    {"OBS Studio Оверлей текущего трека", nullptr, Section::obs, "Локальный HTTP веб-сервер для вставки виджета плеера в трансляцию",
     {"obs", "стрим", "оверлей", "виджет", "трансляция", "streamer"}},
    {"Стиль и масштаб OBS оверлея", nullptr, Section::obs, "Выбор дизайна: минимал, винил или неоновый бейдж в эфире",
     {"obs стиль", "масштаб obs", "виджет стрима", "настройка obs"}},
    {"Фон плеера (Обложка, Градиент, Клипы)", nullptr, Section::background,
     "Настройка размытия обложки трека и затемнения заднего плана",
     {"фон", "обложка", "размытие", "блюр", "background", "затемнение"}},
    {"Конструктор тем оформления", nullptr, Section::customTheme,
     "Создание собственных цветовых палитр, экспорт и импорт .sorvth файлов",
     {"конструктор тем", "создать тему", "sorvth", "экспорт темы", "импорт темы"}},
    {"Язык интерфейса (Русский / English)", nullptr, Section::language,
     "Мгновенное переключение языка приложения между русским и английским",
     {"язык", "language", "английский", "русский", "english", "локализация"}},
    {"Nothing Glyph подсветка (для Nothing Phone)", nullptr, Section::glyph,
     "Синхронизация светодиодов Glyph с ритмом и громкостью музыки",
     {"nothing", "glyph", "глиф", "диоды", "индикатор"}},
    {"Плагины и расширения", nullptr, Section::plugins, "Управление установленными пользовательскими модулями Sorvane",
     {"плагины", "расширения", "plugins", "моды", "дополнения"}},
};

}  // namespace

QList<SettingFeature> buildFeatureTable(bool english) {
    QList<SettingFeature> table;
    table.reserve(int(std::size(kRows)));
    for (const Row& row : kRows) {
        SettingFeature feature;
        feature.title = QString::fromUtf8(english && row.titleEn ? row.titleEn : row.title);
        feature.description = QString::fromUtf8(row.description);
        feature.section = row.section;
        for (const char* keyword : row.keywords) feature.keywords.append(QString::fromUtf8(keyword));
        table.append(feature);
    }
    return table;
}

const QList<SettingFeature>& featureTable(bool english) {
    static const QList<SettingFeature> table = buildFeatureTable(english);
    return table;
}

QList<int> matchFeatures(const QList<SettingFeature>& table, const QString& query) {
    const QString q = query.trimmed().toLower();
    QList<int> hits;
    if (q.isEmpty()) return hits;
    for (int i = 0; i < table.size(); ++i) {
        const SettingFeature& f = table[i];
        bool found = f.title.toLower().contains(q) || f.description.toLower().contains(q);
        for (int k = 0; !found && k < f.keywords.size(); ++k) found = f.keywords[k].toLower().contains(q);
        if (found) hits.append(i);
    }
    return hits;
}

}  // namespace sorvane::settings
