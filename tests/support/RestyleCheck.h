#pragma once

// For tests of views: a change of the appearance restyles a view in place, so a view made in
// one appearance and switched to the other looks exactly like the same view made in the other.
// Header-only; a test that includes it links vellicot_app.

#include "app/Appearance.h"
#include "model/Settings.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace restyle {

inline void setAppearance(const QString &choice)
{
    Settings::shared().setValue(Appearance::appearanceKey, choice);
}

inline QString shotPath(const QString &name)
{
    const QString folder = QStringLiteral(VELLICOT_BINARY_DIR "/shots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The picture of a shown widget once it has settled: its pending paints and restyles ran, and
// work it finishes in the background (word counts, thumbnails) has arrived.
inline QImage picture(QWidget &widget)
{
    constexpr int settleMs = 60;
    constexpr int attempts = 40;
    QImage previous;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QTest::qWait(settleMs);
        QApplication::processEvents();
        QImage current = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (current == previous)
            return current;
        previous = std::move(current);
    }
    return previous;
}

// How many pixels differ (all of them when the sizes differ).
inline qsizetype differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return qsizetype(qMax(a.width() * a.height(), b.width() * b.height()));
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += lineA[x] != lineB[x] ? 1 : 0;
    }
    return count;
}

using ViewMaker = std::function<std::unique_ptr<QWidget>()>;

// Makes the view in `from`, shows it, switches to `to`, and returns how many of its pixels
// differ from the same view made in `to`. The switched view's picture is written to
// build/shots/restyle-NAME-FROM-to-TO.png, the one made there to restyle-NAME-TO.png.
inline qsizetype restyledDifference(const QString &name, const QString &from, const QString &to,
                                    const ViewMaker &make)
{
    // A blinking text cursor would differ between any two pictures.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    setAppearance(from);
    std::unique_ptr<QWidget> switched = make();
    switched->show();
    picture(*switched);
    setAppearance(to);
    const QImage after = picture(*switched);
    after.save(shotPath(QStringLiteral("restyle-%1-%2-to-%3").arg(name, from, to)));
    switched.reset();

    std::unique_ptr<QWidget> made = make();
    made->show();
    const QImage fresh = picture(*made);
    fresh.save(shotPath(QStringLiteral("restyle-%1-%2").arg(name, to)));
    made.reset();
    QApplication::setCursorFlashTime(flashTime);
    return differingPixels(after, fresh);
}

} // namespace restyle
