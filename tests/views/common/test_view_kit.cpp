#include "DrawnText.h"
#include "GuardedText.h"

#include "app/VellicotLogoMark.h"
#include "views/common/DateText.h"
#include "views/common/Duration.h"
#include "views/common/FocusFollowingScroll.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QTextLayout>
#include <QTimeZone>

#include <cstdlib>
#include <functional>
#include <tuple>

namespace {

struct DurationCase
{
    const char *name;
    qint64 seconds;
    const char *text;
};

void PrintTo(const DurationCase &row, std::ostream *out)
{
    *out << row.name;
}

class FormatDuration : public ::testing::TestWithParam<DurationCase>
{
};

TEST_P(FormatDuration, ReadsMinutesAndTwoDigitSeconds)
{
    EXPECT_EQ(formatDuration(GetParam().seconds), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, FormatDuration,
                         ::testing::Values(DurationCase{"zero", 0, "0:00"},
                                           DurationCase{"underAMinute", 9, "0:09"},
                                           DurationCase{"minuteAndAQuarter", 75, "1:15"},
                                           DurationCase{"justUnderTen", 599, "9:59"},
                                           DurationCase{"anHourStaysMinutes", 3600, "60:00"},
                                           DurationCase{"negativeKeepsSignInBoth", -75, "-1:-15"},
                                           DurationCase{"negativeUnderAMinute", -5, "0:-5"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Every symbol the window's views name is drawn: by the theme when it has the icon, else by
// our own painter; none comes out blank.
TEST(SymbolIcon, EverySymbolOfTheViewsDrawsVisiblePixels)
{
    const char *names[] = {"mic.fill",
                           "magnifyingglass",
                           "line.3.horizontal.decrease.circle",
                           "rectangle.stack.badge.plus",
                           "ellipsis.circle",
                           "trash",
                           "checkmark",
                           "lightbulb.fill",
                           "checkmark.circle.fill",
                           "calendar",
                           "book.closed.fill",
                           "paperclip",
                           "tray.fill",
                           "tray.2.fill",
                           "square.grid.2x2.fill",
                           "exclamationmark.triangle.fill",
                           "xmark.circle",
                           "gearshape",
                           "mic.slash.fill",
                           "doc.on.clipboard",
                           "pencil",
                           "text.alignleft",
                           "timer",
                           "chart.bar.fill",
                           "chevron.right",
                           "doc.text",
                           "waveform",
                           "waveform.slash",
                           "camera.fill",
                           "clock.fill",
                           "icloud.slash",
                           "no.such.symbol"};
    for (const char *name : names) {
        const QImage image =
            SymbolIcon::pixmap(QString::fromLatin1(name), 16, QColor(0xff, 0x8c, 0x00)).toImage();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(painted, 8) << name;
    }
}

TEST(SymbolIcon, ThemeSymbolsAreTintedInTheRequestedColour)
{
    const QImage image = SymbolIcon::pixmap(QStringLiteral("trash"), 24, QColor(0x2f, 0x7f, 0x74)).toImage();
    ASSERT_FALSE(SymbolIcon::isDrawn(QStringLiteral("trash")));
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                found = QColor(image.pixel(x, y)) == QColor(0x2f, 0x7f, 0x74);
    EXPECT_TRUE(found);
}

// A translucent colour draws a translucent symbol (the recorder's camera at 0.65, the toast's
// icons at 0.45 to 0.7), for theme icons and drawn ones alike.
TEST(SymbolIcon, KeepTheColoursOpacity)
{
    for (const char *symbol : {"camera", "doc.on.clipboard", "checkmark"}) {
        const QImage image =
            SymbolIcon::pixmap(QString::fromLatin1(symbol), 24, QColor(0x4a, 0x30, 0x10, qRound(255 * 0.45)))
                .toImage();
        int strongest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                strongest = qMax(strongest, qAlpha(image.pixel(x, y)));
        EXPECT_NEAR(strongest, qRound(255 * 0.45), 3) << symbol;
    }
}

struct SymbolShapeCase
{
    const char *name;
    const char *symbol;
    QPointF painted; // fractions of the side where the drawing must have ink
    QPointF clear;   // and where it must have none
};

void PrintTo(const SymbolShapeCase &row, std::ostream *out)
{
    *out << row.name;
}

class SymbolShapes : public ::testing::TestWithParam<SymbolShapeCase>
{
};

// Symbols whose theme icon said something else are drawn as what their name says.
TEST_P(SymbolShapes, DrawWhatTheirNameSays)
{
    constexpr int side = 48;
    const SymbolShapeCase &row = GetParam();
    const QImage image = SymbolIcon::pixmap(QString::fromLatin1(row.symbol), side, Qt::black).toImage();
    const auto alphaAt = [&](QPointF at) {
        return qAlpha(image.pixel(qRound(at.x() * side), qRound(at.y() * side)));
    };
    EXPECT_GT(alphaAt(row.painted), 128) << row.symbol;
    EXPECT_LT(alphaAt(row.clear), 40) << row.symbol;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SymbolShapes,
    ::testing::Values(
        // A circled mark has its circle: ink near the rim, where a bare mark has none.
        SymbolShapeCase{"checkCircleHasItsCircle", "checkmark.circle.fill", {0.5, 0.08}, {0.438, 0.674}},
        SymbolShapeCase{"xmarkCircleHasItsCircle", "xmark.circle.fill", {0.12, 0.5}, {0.5, 0.5}},
        SymbolShapeCase{"plusCircleHasItsCircle", "plus.circle", {0.5, 0.07}, {0.3, 0.3}},
        SymbolShapeCase{"downloadCircleHasItsCircle", "arrow.down.circle.fill", {0.12, 0.5}, {0.5, 0.45}},
        // A chevron is an open stroke, not a filled triangle.
        SymbolShapeCase{"chevronLeftIsOpen", "chevron.left", {0.30, 0.5}, {0.6, 0.5}},
        SymbolShapeCase{"chevronDownIsOpen", "chevron.down", {0.5, 0.70}, {0.5, 0.45}},
        // Half a disc, not a sun.
        SymbolShapeCase{"halfFilledCircle", "circle.lefthalf.filled", {0.3, 0.5}, {0.7, 0.5}},
        SymbolShapeCase{"timelineSelectionIsATrack", "timeline.selection", {0.5, 0.5}, {0.5, 0.1}},
        SymbolShapeCase{"flagHasItsPole", "flag.fill", {0.2, 0.85}, {0.6, 0.85}},
        SymbolShapeCase{"tagHasItsHole", "tag.fill", {0.5, 0.5}, {0.28, 0.32}}),
    [](const auto &info) { return std::string(info.param.name); });

// "Use Right Super" wears the symbol of the right-Command tap: on this desktop that key is
// Super, shown as the keyboard, never as the Mac's looped square.
TEST(SymbolIcon, TheCommandKeyIsShownAsAKeyboardKey)
{
    const QColor ink(0x1a, 0x18, 0x14);
    EXPECT_EQ(SymbolIcon::pixmap(QStringLiteral("command"), 20, ink).toImage(),
              SymbolIcon::pixmap(QStringLiteral("keyboard"), 20, ink).toImage());
}

// Every symbol name the layouts use, for the picture of the whole table.
const char *const everySymbol[] = {
    "arrow.counterclockwise",
    "arrow.down.circle.fill",
    "arrow.down.doc",
    "arrow.triangle.2.circlepath",
    "arrow.up.right",
    "arrow.uturn.backward",
    "arrow.uturn.forward",
    "archivebox.fill",
    "bell.fill",
    "book.closed.fill",
    "bookmark.fill",
    "briefcase.fill",
    "bubble.left.and.bubble.right",
    "calendar",
    "camera",
    "camera.fill",
    "chart.bar.fill",
    "checklist",
    "checkmark",
    "checkmark.bubble",
    "checkmark.circle.fill",
    "checkmark.seal.fill",
    "chevron.down",
    "chevron.left",
    "chevron.right",
    "circle",
    "circle.lefthalf.filled",
    "circle.slash",
    "clock.fill",
    "command",
    "cpu",
    "crop",
    "cursorarrow.click.2",
    "cursorarrow.motionlines",
    "display",
    "doc",
    "doc.on.clipboard",
    "doc.on.doc",
    "doc.plaintext",
    "doc.richtext",
    "doc.text",
    "ellipsis.circle",
    "envelope",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "externaldrive",
    "eye.fill",
    "flag.fill",
    "folder",
    "folder.fill",
    "gearshape",
    "globe",
    "hammer",
    "heart.fill",
    "house.fill",
    "icloud.slash",
    "keyboard",
    "leaf.fill",
    "lightbulb.fill",
    "line.3.horizontal.decrease.circle",
    "list.bullet",
    "list.bullet.rectangle",
    "list.number",
    "lock.fill",
    "lock.open.display",
    "macwindow",
    "macwindow.badge.plus",
    "magnifyingglass",
    "mic.fill",
    "mic.slash.fill",
    "paperclip",
    "pause.fill",
    "pencil",
    "person.fill",
    "photo",
    "play.fill",
    "plus",
    "plus.circle",
    "plus.circle.fill",
    "record.circle.fill",
    "rectangle.on.rectangle",
    "rectangle.stack.badge.plus",
    "safari",
    "sparkles",
    "speaker.wave.2.fill",
    "square.and.arrow.up",
    "square.grid.2x2.fill",
    "star.fill",
    "stop.circle.fill",
    "tag.fill",
    "terminal",
    "text.alignleft",
    "timeline.selection",
    "timer",
    "trash",
    "tray.2.fill",
    "tray.fill",
    "wand.and.stars",
    "waveform",
    "waveform.and.mic",
    "waveform.slash",
    "xmark",
    "xmark.circle",
    "xmark.circle.fill",
};

// A picture of the whole symbol table, light and dark, for a reviewer to hold each drawing
// against its name: build/shots/symbol-table-{light,dark}.png.
TEST(SymbolIcon, PictureOfTheWholeTable)
{
    constexpr int columns = 6;
    constexpr int cellWidth = 190;
    constexpr int cellHeight = 34;
    constexpr int side = 20;
    const int count = int(std::size(everySymbol));
    const int rows = (count + columns - 1) / columns;
    QDir().mkpath(QStringLiteral(VELLICOT_BINARY_DIR "/shots"));
    for (const auto &[appearance, background, foreground] :
         {std::tuple{"light", QColor(0xfb, 0xfa, 0xf7), QColor(0x1a, 0x18, 0x14)},
          std::tuple{"dark", QColor(0x1e, 0x1c, 0x19), QColor(0xf2, 0xee, 0xe8)}}) {
        QImage image(columns * cellWidth * 2, rows * cellHeight * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(background);
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(11);
        painter.setFont(font);
        for (int i = 0; i < count; ++i) {
            const QRectF cell((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight);
            const QString name = QString::fromLatin1(everySymbol[i]);
            SymbolIcon::paint(painter, QRectF(cell.left() + 6, cell.top(), side, cellHeight), name, side,
                              foreground);
            painter.setPen(foreground);
            painter.drawText(cell.adjusted(side + 12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, name);
        }
        painter.end();
        const QString path = QStringLiteral(VELLICOT_BINARY_DIR "/shots/symbol-table-%1.png")
                                 .arg(QString::fromLatin1(appearance));
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }
}

TEST(VellicotLogoMark, DrawsGradientBodyWithEyes)
{
    const QImage mark = VellicotLogoMark::image(80);
    // Corners lie outside the rounded body.
    EXPECT_EQ(qAlpha(mark.pixel(0, 0)), 0);
    // Top-leading is orange, bottom-trailing yellow (inside the rounding).
    const QColor topLeading(mark.pixel(22, 8));
    const QColor bottomTrailing(mark.pixel(72, 58));
    EXPECT_GT(bottomTrailing.green(), topLeading.green());
    // The eyes are white with dark pupils, 10.4 below the centre and 11.2 either side of it.
    EXPECT_EQ(QColor(mark.pixel(40 - 11 - 7, 50)), QColor(Qt::white));
    EXPECT_LT(QColor(mark.pixel(40 - 11, 50)).lightness(), 40);
    QDir().mkpath(QStringLiteral(VELLICOT_BINARY_DIR "/shots"));
    mark.save(QStringLiteral(VELLICOT_BINARY_DIR "/shots/logo-mark.png"));
}

TEST(DateText, RowDateHasMonthDayAndTimeButNoYear)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5), QTimeZone::systemTimeZone());
    const QString text = DateText::monthDayTime(when);
    EXPECT_TRUE(text.contains(QStringLiteral("Mar"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("05"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2026"))) << text.toStdString();
    EXPECT_TRUE(DateText::abbreviatedDateShortTime(when).contains(QStringLiteral("2026")));
}

TEST(DateText, RelativeCountsTheLargestWholeUnit)
{
    const QDateTime now(QDate(2026, 3, 7), QTime(14, 5), Qt::UTC);
    EXPECT_EQ(DateText::relative(now.addSecs(-3 * 3600 - 50), now), QStringLiteral("3 hours ago"));
    EXPECT_EQ(DateText::relative(now.addDays(-2), now), QStringLiteral("2 days ago"));
}

} // namespace

namespace {

// A label with a line limit measures and lays out only the start of its text that its lines
// can show. Handed 25 MB of which only the first pages can be read, it asks for the size,
// breaks into the lines and paints the picture that a text of the same start gives.
struct LineLimitedText
{
    const char *name;
    // Repeated to fill the readable pages.
    QString block;
    int lines;
};

void PrintTo(const LineLimitedText &row, std::ostream *out)
{
    *out << row.name;
}

class LineLimitedLabel : public ::testing::TestWithParam<LineLimitedText>
{
protected:
    KitLabel *label(const QString &text)
    {
        auto *made = new KitLabel(text, ViewFont::font(12, ViewFont::Weight::medium),
                                  ViewColors::secondaryText, &m_parent);
        made->setMaximumLines(GetParam().lines);
        return made;
    }

private:
    QWidget m_parent;
};

TEST_P(LineLimitedLabel, WorksFromTheStartOfAHugeText)
{
    const GuardedText huge(GetParam().block, 25 * 1000 * 1000);
    // Longer than the lines can show at any width below.
    const QString sameStart = GetParam().block.repeated(4000 / GetParam().block.size() + 1);
    KitLabel *hugeLabel = label(huge.text());
    KitLabel *sameStartLabel = label(sameStart);

    EXPECT_EQ(hugeLabel->sizeHint(), sameStartLabel->sizeHint());
    EXPECT_EQ(hugeLabel->minimumSizeHint(), sameStartLabel->minimumSizeHint());
    for (const int width : {60, 300, 1200}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(hugeLabel->heightForWidth(width), sameStartLabel->heightForWidth(width));
        hugeLabel->resize(width, hugeLabel->heightForWidth(width));
        sameStartLabel->resize(hugeLabel->size());
        const QImage picture = hugeLabel->grab().toImage();
        EXPECT_EQ(picture, sameStartLabel->grab().toImage());
        if (width == 300) {
            QDir().mkpath(QStringLiteral(VELLICOT_BINARY_DIR "/shots"));
            picture.save(QStringLiteral(VELLICOT_BINARY_DIR "/shots/kit-label-huge-%1.png")
                             .arg(QString::fromLatin1(GetParam().name)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineLimitedLabel,
    ::testing::Values(LineLimitedText{"oneLine", QStringLiteral("Call the printer about the proofs. "), 1},
                      LineLimitedText{"twoLines", QStringLiteral("Call the printer about the proofs. "), 2},
                      LineLimitedText{"threeParagraphs", QStringLiteral("Buy milk.\nCall Anna.\n"), 3}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A widget sized by its text's width, shown at its size hint, draws the whole text: no
// ellipsis in place of the last glyph, no last word on a second line, no sliver clipped.
// Given a text whose exact advance lies a fraction above a whole pixel, which QFontMetrics
// rounds down, or, where the text may wrap, one whose last glyph reaches past its advance.
enum class AwkwardText { pastWholePixel, overhangingLastGlyph };

struct WidthSizedWidget
{
    const char *name;
    qreal fontSize;
    ViewFont::Weight weight;
    AwkwardText awkward;
    QWidget *(*make)(const QString &text, const QFont &font);
};

void PrintTo(const WidthSizedWidget &row, std::ostream *out)
{
    *out << row.name;
}

// Names, figures and captions of the kinds the views size by their width.
QStringList widthCandidates()
{
    const QStringList words = {
        QStringLiteral("Call"),    QStringLiteral("the"),       QStringLiteral("printer"),
        QStringLiteral("about"),   QStringLiteral("proofs"),    QStringLiteral("Source"),
        QStringLiteral("Meeting"), QStringLiteral("Reference"), QStringLiteral("Journal"),
        QStringLiteral("17042"),   QStringLiteral("recordings")};
    QStringList candidates;
    for (const QString &first : words) {
        for (const QString &second : words) {
            if (first != second)
                candidates.append(first + QLatin1Char(' ') + second);
        }
    }
    return candidates;
}

// The width of the text's line where it is laid out without a limit.
qreal naturalWidth(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    return line.naturalTextWidth();
}

QString awkwardText(AwkwardText kind, const QFont &font)
{
    if (kind == AwkwardText::pastWholePixel)
        return textJustPastWholePixel(font, widthCandidates());
    const QFontMetricsF metrics(font);
    for (const QString &text : widthCandidates()) {
        if (qCeil(naturalWidth(font, text)) > qCeil(metrics.horizontalAdvance(text)))
            return text;
    }
    return {};
}

class WidthSizedWidgets : public ::testing::TestWithParam<WidthSizedWidget>
{
};

TEST_P(WidthSizedWidgets, DrawTheirWholeTextAtTheirSizeHint)
{
    const QFont font = ViewFont::font(GetParam().fontSize, GetParam().weight);
    const QString text = awkwardText(GetParam().awkward, font);
    ASSERT_FALSE(text.isEmpty());
    SCOPED_TRACE(QStringLiteral("\"%1\" advances %2 px, lays out in %3 px")
                     .arg(text)
                     .arg(QFontMetricsF(font).horizontalAdvance(text))
                     .arg(naturalWidth(font, text))
                     .toStdString());
    const std::unique_ptr<QWidget> widget(GetParam().make(text, font));
    widget->resize(widget->sizeHint());
    const QString fault = textDrawnWhole(*widget, text);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
}

KitLabel *kitLabel(const QString &text, const QFont &font, int maximumLines, int lineSpacing = 0)
{
    auto *label = new KitLabel(text, font, ViewColors::primaryText);
    label->setMaximumLines(maximumLines);
    label->setLineSpacing(lineSpacing);
    return label;
}

PaintedButton *paintedButton(const QString &text, const QFont &font)
{
    auto *button = new PaintedButton(text);
    button->setTextFont(font);
    button->setPadding(QMargins(10, 4, 10, 4));
    return button;
}

using Weight = ViewFont::Weight;

INSTANTIATE_TEST_SUITE_P(
    Table, WidthSizedWidgets,
    ::testing::Values(WidthSizedWidget{"oneLineLabel", 13, Weight::regular, AwkwardText::pastWholePixel,
                                       [](const QString &text, const QFont &font) -> QWidget * {
                                           return kitLabel(text, font, 1);
                                       }},
                      WidthSizedWidget{"twoLineLabel", 12, Weight::medium, AwkwardText::pastWholePixel,
                                       [](const QString &text, const QFont &font) -> QWidget * {
                                           return kitLabel(text, font, 2);
                                       }},
                      WidthSizedWidget{"wrappedLabel", 14, Weight::regular, AwkwardText::pastWholePixel,
                                       [](const QString &text, const QFont &font) -> QWidget * {
                                           return kitLabel(text, font, 0, 4);
                                       }},
                      WidthSizedWidget{"wrappedLabelWhoseLastGlyphOverhangs", 13, Weight::regular,
                                       AwkwardText::overhangingLastGlyph,
                                       [](const QString &text, const QFont &font) -> QWidget * {
                                           return kitLabel(text, font, 0, 4);
                                       }},
                      WidthSizedWidget{"button", 13, Weight::semibold, AwkwardText::pastWholePixel,
                                       [](const QString &text, const QFont &font) -> QWidget * {
                                           return paintedButton(text, font);
                                       }},
                      WidthSizedWidget{"elidingButtonWithSymbol", 12, Weight::regular,
                                       AwkwardText::pastWholePixel,
                                       [](const QString &text, const QFont &font) -> QWidget * {
                                           PaintedButton *button = paintedButton(text, font);
                                           button->setSymbol(QStringLiteral("doc.on.doc"));
                                           button->setElidesText(true);
                                           return button;
                                       }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// A painted button marks the keyboard's place only where the keyboard moved it, as the
// platform's own buttons do: a window that opens with the focus on it, or the focus handed to
// it by the application, draws no dotted frame; Tab does, and the frame stays when the window
// comes back to the front.
TEST(PaintedButtonFocus, IsMarkedOnlyWhenTheKeyboardBroughtIt)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *first = paintedButton(QStringLiteral("Copy"), ViewFont::font(13, Weight::semibold));
    auto *second = paintedButton(QStringLiteral("Export"), ViewFont::font(13, Weight::semibold));
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QImage unfocused = second->grab().toImage();

    const struct
    {
        const char *name;
        std::function<void()> giveFocus;
        bool marked;
    } rows[] = {
        {"opened with the focus on it", [&] { second->setFocus(Qt::ActiveWindowFocusReason); }, false},
        {"handed the focus", [&] { second->setFocus(Qt::OtherFocusReason); }, false},
        {"reached by Tab", [&] { QTest::keyClick(first, Qt::Key_Tab); }, true},
        {"back at the front after Tab",
         [&] {
             QTest::keyClick(first, Qt::Key_Tab);
             second->setFocus(Qt::ActiveWindowFocusReason);
         },
         true},
    };
    for (const auto &row : rows) {
        first->setFocus(Qt::OtherFocusReason);
        row.giveFocus();
        ASSERT_TRUE(second->hasFocus()) << row.name;
        EXPECT_EQ(second->grab().toImage() != unfocused, row.marked) << row.name;
    }
}

// A button filled with the brand orange, the colour of the usual mark, shows the mark all the
// same: on a solid fill and on the slightly clear one of a play button.
TEST(PaintedButtonFocus, ShowsOnAFillOfTheMarksOwnOrange)
{
    for (const qreal opacity : {1.0, 0.82}) {
        SCOPED_TRACE(opacity);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *first = paintedButton(QStringLiteral("Cancel"), ViewFont::font(12, Weight::bold));
        auto *filled = paintedButton(QStringLiteral("Create"), ViewFont::font(12, Weight::bold));
        filled->setFill(ViewColors::brandOrange, opacity);
        filled->setContentColor(ViewColors::white);
        filled->setShape(PaintedButton::Shape::roundedRect, 7);
        layout->addWidget(first);
        layout->addWidget(filled);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::OtherFocusReason);
        const QImage unmarked = filled->grab().toImage();
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(filled->hasFocus());
        const QImage marked = filled->grab().toImage();
        int seen = 0;
        for (int y = 0; y < marked.height(); ++y) {
            for (int x = 0; x < marked.width(); ++x) {
                const QColor a = marked.pixelColor(x, y);
                const QColor b = unmarked.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                        std::abs(a.blue() - b.blue()) >=
                    80)
                    ++seen;
            }
        }
        EXPECT_GE(seen, 40) << "the mark hardly shows";
    }
}

// A scroll area deleted while a control of its own (here its corner widget) has the focus: the
// focus moves as the area deletes its controls, when it is no longer a scroll area. Following
// the focus then would act on a half-destroyed area, which the sanitizer build reports.
TEST(FocusFollowingScroll, AnAreaDeletedWithTheFocusInsideIsLeftAlone)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *area = new QScrollArea;
    area->setWidget(new QLineEdit);
    auto *corner = new QLineEdit;
    area->setCornerWidget(corner);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FocusFollowingScroll::install(area);
    layout->addWidget(area);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    corner->setFocus();
    ASSERT_TRUE(corner->hasFocus());
    delete area;
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}
