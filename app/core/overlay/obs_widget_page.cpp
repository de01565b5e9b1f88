// The overlay page: one document with its styles and script inline, filled in at each request from
// the stored settings and the page address's query. Once loaded it polls the feed every 450 ms and
// follows the player and every settings change by itself.
//
// Texts that arrive from outside (the feed's title, artist and source) are only ever set with
// textContent, so a title holding markup shows as text.

#include "core/overlay/obs_widget_service.h"

#include <QHash>
#include <QLocale>
#include <QUrlQuery>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace sorvane {
namespace {

const char kTemplate[] = R"html(<!DOCTYPE html>
<html lang="ru" style="--scale: @SCALE@; --bg-color: @BG@; --widget-opacity: @OPACITY@; --paused-opacity: @PAUSED_OPACITY@; --border-radius: @RADIUS@px; --blur-amount: @BLUR@px; --accent: #1DB954; --accent-glow: rgba(29, 185, 84, 0.4); --on-accent: #ffffff;">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Sorvane OBS Stream Overlay</title>
<style>
html, body { margin: 0; padding: 0; background: transparent; overflow: hidden; }
body { font-family: "Segoe UI", system-ui, -apple-system, "Adwaita Sans", Cantarell, "Noto Sans", "DejaVu Sans", sans-serif; }
.widget-scaler { position: absolute; top: 16px; left: 16px; transform: scale(var(--scale)); transform-origin: top left;
  transition: transform 0.25s ease; }
.widget-container { position: relative; display: flex; flex-direction: row; align-items: center; gap: 14px;
  box-sizing: border-box; padding: 12px 18px 12px 12px; overflow: hidden; color: #fff;
  border-radius: var(--border-radius); opacity: var(--widget-opacity); background: var(--bg-color);
  transition: opacity 0.35s ease, transform 0.35s ease, background-color 0.3s ease, border-color 0.3s ease,
    border-radius 0.25s ease; }
.widget-container.paused { opacity: var(--paused-opacity); }
.widget-container.paused.no-paused-dim { opacity: var(--widget-opacity); }
.widget-container.hidden, .widget-container.hidden.paused, .widget-container.hidden.paused.no-paused-dim {
  opacity: 0; transform: translateY(12px) scale(0.96); pointer-events: none; }
.glow-edge { display: none; position: absolute; top: 0; left: 0; right: 0; height: 2px; pointer-events: none; }
.cover-wrapper { position: relative; flex: 0 0 68px; width: 68px; height: 68px; border-radius: 14px; overflow: hidden;
  background: #101014; box-shadow: 0 0 0 1px rgba(255, 255, 255, 0.10); }
.cover-img { display: block; width: 100%; height: 100%; object-fit: cover; transition: transform 0.3s ease; }
.playing .cover-img { transform: scale(1.02); }
.info-container { flex: 1 1 auto; min-width: 0; display: flex; flex-direction: column; gap: 4px; }
.top-meta { display: flex; align-items: center; justify-content: space-between; gap: 8px; min-height: 15px; }
.badge { font-size: 9.5px; font-weight: 700; text-transform: uppercase; letter-spacing: 0.06em; color: var(--on-accent);
  background: var(--accent); border-radius: 5px; padding: 2px 6px; line-height: 1.2; white-space: nowrap; }
.bars-container { display: flex; align-items: flex-end; gap: 2.5px; height: 13px; margin-left: auto; }
.bar { width: 2.5px; height: 3px; background: var(--accent); border-radius: 1px; transition: height 0.08s ease; }
.no-anim .bar { transition: none; }
.title-wrap { overflow: hidden; white-space: nowrap; }
.title-text { display: inline-block; font-size: 14px; font-weight: 700; color: #fff; white-space: pre; }
.title-text.marquee { padding-right: 40px; animation: sorvane-marquee 10s linear infinite; }
@keyframes sorvane-marquee { from { transform: translateX(0); } to { transform: translateX(-50%); } }
.artist-text { font-size: 11.5px; color: rgba(255, 255, 255, 0.68); white-space: nowrap; overflow: hidden;
  text-overflow: ellipsis; }
.progress-wrap { display: flex; align-items: center; gap: 8px; margin-top: 3px; }
.progress-bar-bg { flex: 1 1 auto; height: 4px; border-radius: 2px; background: rgba(255, 255, 255, 0.12); overflow: hidden; }
.progress-bar-fill { width: 0%; height: 100%; border-radius: 2px; background: var(--accent);
  box-shadow: 0 0 8px var(--accent-glow), 0 0 2px var(--accent); transition: width 0.25s linear; }
.time-text { font-size: 10px; font-variant-numeric: tabular-nums; color: rgba(255, 255, 255, 0.5); min-width: 28px;
  text-align: right; }
.hide-progress .progress-wrap { display: none; }
.hide-equalizer .bars-container { display: none; }
.hide-badge .badge { display: none; }

.style-glass { min-width: 320px; max-width: 480px; border: 1px solid rgba(255, 255, 255, 0.12);
  backdrop-filter: blur(var(--blur-amount)); -webkit-backdrop-filter: blur(var(--blur-amount));
  box-shadow: 0 18px 42px rgba(0, 0, 0, 0.55), 0 4px 12px rgba(0, 0, 0, 0.35); }
.style-glass .glow-edge { display: block; opacity: 0.85;
  background: linear-gradient(90deg, transparent 0%, var(--accent) 50%, transparent 100%); }

.style-compact { min-width: 250px; max-width: 390px; gap: 10px; padding: 8px 14px 8px 8px;
  border: 1px solid rgba(255, 255, 255, 0.10);
  backdrop-filter: blur(var(--blur-amount)); -webkit-backdrop-filter: blur(var(--blur-amount));
  box-shadow: 0 10px 26px rgba(0, 0, 0, 0.45); }
.style-compact .cover-wrapper { flex-basis: 46px; width: 46px; height: 46px; border-radius: 8px; }
.style-compact .info-container { gap: 2px; }
.style-compact .title-text { font-size: 13px; }
.style-compact .artist-text { font-size: 11px; }
.style-compact .progress-wrap { margin-top: 2px; }

.style-neon { min-width: 330px; max-width: 480px; border: 1.5px solid var(--accent);
  backdrop-filter: none; -webkit-backdrop-filter: none;
  box-shadow: 0 0 16px var(--accent-glow), 0 0 38px var(--accent-glow), inset 0 0 14px var(--accent-glow); }
.style-neon .glow-edge { display: block; height: 1px; background: var(--accent);
  box-shadow: 0 0 6px var(--accent), 0 0 14px var(--accent); }
.style-neon .badge { letter-spacing: 0.16em; box-shadow: 0 0 4px var(--accent), 0 0 12px var(--accent-glow); }
.style-neon .title-text { text-shadow: 0 0 2px rgba(255, 255, 255, 0.6), 0 0 10px var(--accent-glow), 0 0 18px var(--accent-glow); }

.style-vinyl { min-width: 340px; max-width: 500px; border: 1px solid rgba(255, 255, 255, 0.12);
  backdrop-filter: blur(var(--blur-amount)); -webkit-backdrop-filter: blur(var(--blur-amount));
  box-shadow: 0 18px 42px rgba(0, 0, 0, 0.55); }
.style-vinyl .cover-wrapper { flex-basis: 72px; width: 72px; height: 72px; border-radius: 50%; margin: 4px;
  background: #0b0b0e; box-shadow: 0 0 0 3px #0b0b0e, 0 0 0 5px #26262e, 0 0 0 6px #0b0b0e, 0 6px 16px rgba(0, 0, 0, 0.6); }
.style-vinyl .cover-img { border-radius: 50%; animation: sorvane-spin 3.6s linear infinite; animation-play-state: paused; }
.style-vinyl.playing .cover-img { animation-play-state: running; }
.style-vinyl.paused .cover-img { animation-play-state: paused; }
.style-vinyl .cover-wrapper::before { content: ""; position: absolute; inset: 0; border-radius: 50%; z-index: 2;
  pointer-events: none;
  background: repeating-radial-gradient(circle at center, rgba(0, 0, 0, 0) 0 2px, rgba(0, 0, 0, 0.22) 2px 3px),
    linear-gradient(135deg, rgba(255, 255, 255, 0.24) 0%, rgba(255, 255, 255, 0) 42%, rgba(255, 255, 255, 0.10) 68%,
      rgba(255, 255, 255, 0) 100%); }
.style-vinyl .cover-wrapper::after { content: ""; position: absolute; z-index: 3; left: 50%; top: 50%; width: 16px;
  height: 16px; margin: -8px 0 0 -8px; border-radius: 50%; background: #0b0b0e;
  box-shadow: inset 0 0 0 2px rgba(255, 255, 255, 0.16); }
@keyframes sorvane-spin { from { transform: rotate(0deg); } to { transform: rotate(360deg); } }
</style>
</head>
<body>
<div id="widgetScaleWrapper" class="widget-scaler">
  <div id="widget" class="@CLASSES@">
    <div class="glow-edge"></div>
    <div id="cover-wrapper" class="cover-wrapper"><img id="cover" class="cover-img" src="/obs/cover" alt="Cover"></div>
    <div id="info-container" class="info-container">
      <div id="top-meta" class="top-meta">
        <span id="badge" class="badge">SORVANE</span>
        <div id="equalizer" class="bars-container"><div class="bar"></div><div class="bar"></div><div class="bar"></div><div class="bar"></div></div>
      </div>
      <div id="titleWrap" class="title-wrap"><span id="title" class="title-text">Трек</span></div>
      <div id="artist" class="artist-text">Исполнитель</div>
      <div id="progress-wrap" class="progress-wrap">
        <div id="progress-bar-bg" class="progress-bar-bg"><div id="progressFill" class="progress-bar-fill"></div></div>
        <span id="time" class="time-text">0:00</span>
      </div>
    </div>
  </div>
</div>
<script>
(function () {
  'use strict';
  var NO_ANIM = @NO_ANIM@;
  var STYLES = ['style-glass', 'style-compact', 'style-neon', 'style-vinyl'];
  var root = document.documentElement;
  var widget = document.getElementById('widget');
  var titleWrap = document.getElementById('titleWrap');
  var titleEl = document.getElementById('title');
  var artistEl = document.getElementById('artist');
  var badgeEl = document.getElementById('badge');
  var coverEl = document.getElementById('cover');
  var fillEl = document.getElementById('progressFill');
  var timeEl = document.getElementById('time');
  var bars = widget.querySelectorAll('.bar');
  var state = { isPlaying: false, title: '', artist: '', source: 'Sorvane', positionMs: 0, durationMs: 0,
                arrivedAt: performance.now() };
  var lastConfig = null;
  var hideTimer = null;
  if (NO_ANIM) widget.classList.add('no-anim');

  function text(value) { return typeof value === 'string' ? value : ''; }
  function number(value) { var n = Number(value); return isFinite(n) ? n : 0; }
  function setVar(name, value) { root.style.setProperty(name, String(value)); }
  // White on the accent, dark on a light one (the default theme's accent is almost white).
  function onAccent(color) {
    var m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color);
    if (!m) return '#ffffff';
    var luminance = (0.2126 * parseInt(m[1], 16) + 0.7152 * parseInt(m[2], 16) + 0.0722 * parseInt(m[3], 16)) / 255;
    return luminance > 0.62 ? '#111114' : '#ffffff';
  }
  function flag(name, on) { if (on) widget.classList.add(name); else widget.classList.remove(name); }

  function applyConfig(c, accent) {
    lastConfig = c;
    if (c.scale !== undefined) setVar('--scale', c.scale);
    if (c.opacity !== undefined) setVar('--widget-opacity', c.opacity);
    if (c.pausedOpacity !== undefined) setVar('--paused-opacity', c.pausedOpacity);
    if (c.borderRadius !== undefined) setVar('--border-radius', c.borderRadius + 'px');
    if (c.blurAmount !== undefined) setVar('--blur-amount', c.blurAmount + 'px');
    var bg = text(c.bgColor);
    if (bg === 'accent') { if (accent) setVar('--bg-color', accent); }
    else if (bg) setVar('--bg-color', bg);
    var style = text(c.style);
    if (style) {
      STYLES.forEach(function (name) { widget.classList.remove(name); });
      widget.classList.add('style-' + style);
    }
    flag('no-paused-dim', c.pausedOpacityEnabled === false);
    flag('hide-progress', c.showProgress === false);
    flag('hide-equalizer', c.showEqualizer === false);
    flag('hide-badge', c.showBadge === false);
  }

  function apply(data) {
    if (!data || typeof data !== 'object') return;
    state.isPlaying = data.isPlaying === true;
    state.positionMs = number(data.positionMs);
    state.durationMs = number(data.durationMs);
    state.arrivedAt = performance.now();
    var accent = text(data.accentColor);
    if (accent) {
      setVar('--accent', accent);
      setVar('--accent-glow', accent + '55');
      setVar('--on-accent', onAccent(accent));
    }
    if (data.config && typeof data.config === 'object') applyConfig(data.config, accent);

    var title = text(data.title);
    if (!title && !state.isPlaying) { widget.classList.add('hidden'); return; }
    if (!state.isPlaying) {
      widget.classList.add('paused');
      widget.classList.remove('playing');
      if (lastConfig && lastConfig.pausedOpacityEnabled === true && lastConfig.pausedOpacity === 0) {
        widget.classList.add('hidden');
      } else if (lastConfig && number(lastConfig.autoHideSeconds) > 0 && hideTimer === null) {
        // Kept once fired: one pause starts at most one timer.
        hideTimer = setTimeout(function () { if (!state.isPlaying) widget.classList.add('hidden'); },
                               number(lastConfig.autoHideSeconds) * 1000);
      }
    } else {
      if (hideTimer !== null) { clearTimeout(hideTimer); hideTimer = null; }
      widget.classList.remove('hidden');
      widget.classList.remove('paused');
      widget.classList.add('playing');
    }

    if (title !== state.title) {
      state.title = title;
      titleEl.classList.remove('marquee');
      titleEl.textContent = title || 'Sorvane';
      if (titleEl.scrollWidth > titleWrap.clientWidth + 5) {
        titleEl.classList.add('marquee');
        titleEl.textContent = title + '    \u2022    ' + title;
      }
    }
    var artist = text(data.artist);
    if (artist !== state.artist) { state.artist = artist; artistEl.textContent = artist || 'Слушает музыку'; }
    var source = text(data.source);
    if (source !== state.source) { state.source = source; badgeEl.textContent = source || 'SORVANE'; }
    var art = text(data.artworkUrl);
    if (art && art !== coverEl.getAttribute('data-src')) { coverEl.setAttribute('data-src', art); coverEl.src = art; }
  }

  function poll() {
    fetch('/obs/api', { cache: 'no-store' })
      .then(function (response) { if (!response.ok) throw new Error('HTTP ' + response.status); return response.json(); })
      .then(apply)
      .catch(function () {});
  }

  function clock(ms) {
    if (!(ms > 0)) return '0:00';
    var total = Math.floor(ms / 1000);
    var seconds = total % 60;
    return Math.floor(total / 60) + ':' + (seconds < 10 ? '0' : '') + seconds;
  }

  function frame() {
    var i;
    if (state.isPlaying && state.durationMs > 0) {
      var position = Math.min(state.durationMs, state.positionMs + (performance.now() - state.arrivedAt));
      var percent = Math.max(0, Math.min(100, position / state.durationMs * 100));
      fillEl.style.width = percent.toFixed(1) + '%';
      timeEl.textContent = clock(position);
      var t = Date.now();
      for (i = 0; i < bars.length; i++)
        bars[i].style.height = (3 + Math.abs(Math.sin(t / 150 + i * 1.3)) * 9).toFixed(1) + 'px';
    } else {
      for (i = 0; i < bars.length; i++) bars[i].style.height = '3px';
    }
    requestAnimationFrame(frame);
  }

  poll();
  setInterval(poll, 450);
  requestAnimationFrame(frame);
})();
</script>
</body>
</html>
)html";

QString htmlEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray number(double value) { return QByteArray::number(value, 'g', QLocale::FloatingPointShortest); }

std::optional<double> realParameter(const QUrlQuery& query, const char* name) {
    const QString key = QString::fromLatin1(name);
    if (!query.hasQueryItem(key)) return std::nullopt;
    bool ok = false;
    const double value = query.queryItemValue(key, QUrl::FullyDecoded).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool switchParameter(const QUrlQuery& query, const char* name, bool stored) {
    const QString key = QString::fromLatin1(name);
    if (!query.hasQueryItem(key)) return stored;
    return query.queryItemValue(key, QUrl::FullyDecoded) == QLatin1String("1");
}

// Truncated to whole pixels; a value that is no finite number fails the page (status 500).
long long pixels(double value, const char* what) {
    if (!std::isfinite(value)) throw std::invalid_argument(std::string("not a finite ") + what);
    return static_cast<long long>(std::trunc(value));
}

}  // namespace

QByteArray buildObsWidgetPage(const ObsWidgetSettings& settings, const QByteArray& rawQuery) {
    QByteArray spaced = rawQuery;
    spaced.replace('+', "%20");
    const QUrlQuery query(QString::fromUtf8(spaced));
    const auto textParameter = [&](const char* name, const QString& stored) {
        const QString key = QString::fromLatin1(name);
        return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : stored;
    };
    const QString style = textParameter("style", settings.style);
    const QString bg = textParameter("bg", settings.bgColor);
    const double scale = realParameter(query, "scale").value_or(settings.scale);
    const double opacity = realParameter(query, "opacity").value_or(settings.opacity);
    const double pausedOpacity = realParameter(query, "paused_opacity").value_or(settings.pausedOpacity);
    const bool pausedDim = switchParameter(query, "paused_dim", settings.pausedOpacityEnabled);
    const bool progress = switchParameter(query, "progress", settings.showProgress);
    const bool equalizer = switchParameter(query, "eq", settings.showEqualizer);
    const bool badge = switchParameter(query, "badge", settings.showBadge);
    const long long radius = pixels(realParameter(query, "radius").value_or(settings.borderRadius), "radius");
    const long long blur = pixels(realParameter(query, "blur").value_or(settings.blurAmount), "blur");
    const bool noAnim = switchParameter(query, "no_anim", false);

    QStringList classes{QStringLiteral("widget-container"), QStringLiteral("hidden"), QStringLiteral("style-") + style};
    if (noAnim) classes << QStringLiteral("no-anim");
    if (!pausedDim) classes << QStringLiteral("no-paused-dim");
    if (!progress) classes << QStringLiteral("hide-progress");
    if (!equalizer) classes << QStringLiteral("hide-equalizer");
    if (!badge) classes << QStringLiteral("hide-badge");

    const QHash<QByteArray, QByteArray> values{
        {"SCALE", number(scale)},
        {"BG", htmlEscaped(bg).toUtf8()},
        {"OPACITY", number(opacity)},
        {"PAUSED_OPACITY", number(pausedOpacity)},
        {"RADIUS", QByteArray::number(radius)},
        {"BLUR", QByteArray::number(blur)},
        {"CLASSES", htmlEscaped(classes.join(QLatin1Char(' '))).toUtf8()},
        {"NO_ANIM", noAnim ? "true" : "false"},
    };
    // One pass over the template, so a value that holds a placeholder's name stays as it is.
    const QByteArray source(kTemplate);
    QByteArray page;
    page.reserve(source.size() + 256);
    qsizetype at = 0;
    while (at < source.size()) {
        const qsizetype open = source.indexOf('@', at);
        const qsizetype close = open < 0 ? -1 : source.indexOf('@', open + 1);
        const auto value = close < 0 ? values.constEnd() : values.constFind(source.mid(open + 1, close - open - 1));
        if (value == values.constEnd()) {
            const qsizetype upTo = open < 0 ? source.size() : open + 1;
            page += source.mid(at, upTo - at);
            at = upTo;
            continue;
        }
        page += source.mid(at, open - at);
        page += *value;
        at = close + 1;
    }
    return page;
}

}  // namespace sorvane
