/*
 * Paints a note card in three bands from top to bottom: the category symbol and name with the
 * relative date, up to three preview lines, then the duration and unsynced labels. The preview is
 * cut from the note once in setNote and kept, so painting never reads the whole transcript.
 * Repaints come from setNote, from the profile's local-only switch and from a once-a-minute timer.
 * The profile and clock are held by reference, so they must outlive the card. sizeHint adds up the
 * same band heights and spacings that paintEvent walks down.
 */
#include "views/main/NoteCardView.h"

#include "model/NoiseMarkers.h"
#include "model/TextPreview.h"
#include "model/UserProfile.h"
#include "platform/Clock.h"
#include "views/common/DateText.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"

#include <QPainter>
#include <QTextLayout>
#include <QTimer>

namespace {

// These spacings are shared by sizeHint and paintEvent, so the hinted height and the painted bands
// change together.
constexpr int verticalInset = 8;
constexpr int rowSpacing = 8;
constexpr int itemSpacing = 8;
constexpr int previewLines = 3;
constexpr qreal captionSize = 11;
constexpr qreal bodySize = 13;
constexpr qreal secondaryAlpha = 0.62;
constexpr qreal tertiaryAlpha = 0.38;
constexpr std::chrono::milliseconds relativeDateStep = std::chrono::minutes(1);

QFont captionFont(ViewFont::Weight weight = ViewFont::Weight::regular)
{
    return ViewFont::font(captionSize, weight);
}

} // namespace

NoteCardView::NoteCardView(const Note &note, UserProfile &profile, const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_clock(clock)
{
    setNote(note);
    // showsUnsynced reads the profile's local-only flag only at paint time, so a change there
    // needs a repaint to show.
    connect(&m_profile, &UserProfile::localOnlyChanged, this, qOverload<>(&QWidget::update));
    // The relative date keeps counting ("1 minute ago", "2 minutes ago"): its finest step is
    // a minute, so a repaint each minute keeps it true.
    auto *ticker = new QTimer(this);
    ticker->setInterval(relativeDateStep);
    connect(ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    ticker->start();
}

void NoteCardView::setNote(const Note &note)
{
    m_note = note;
    // Three lines show only the start of a note that may be megabytes long.
    m_preview = NoiseMarkers::displayTextPreview(note.transcriptClean, note.transcriptRaw,
                                                 TextPreview::length(previewLines));
    update();
}

bool NoteCardView::showsUnsynced() const
{
    // The marker shows only when the user does not keep everything local and the note has no sync
    // time.
    return !m_profile.localOnly() && !m_note.syncedAt;
}

QString NoteCardView::durationText() const
{
    // A duration of 42 gives "42s"; no minutes are split out.
    return QStringLiteral("%1s").arg(m_note.durationSeconds);
}

QString NoteCardView::relativeDateText() const
{
    // The injected clock supplies "now", so the text follows whatever clock the card was given
    // rather than the system time directly.
    return DateText::relative(m_note.createdAt, m_clock.now());
}

QSize NoteCardView::sizeHint() const
{
    const int caption = QFontMetrics(captionFont()).height();
    const int body = QFontMetrics(ViewFont::font(bodySize)).height();
    // For example, with a caption height of 14 and a body height of 17 this is 16 + 14 + 8 + 51 +
    // 8 + 14 = 111 pixels.
    return QSize(280, 2 * verticalInset + caption + rowSpacing + previewLines * body + rowSpacing + caption);
}

void NoteCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    QColor secondary = text;
    secondary.setAlphaF(secondaryAlpha);
    QColor tertiary = text;
    tertiary.setAlphaF(tertiaryAlpha);
    const QColor accent = palette().color(QPalette::Highlight);
    // One caption height is shared by the symbol box and both caption texts, so they centre on the
    // same line.
    const int captionHeight = QFontMetrics(captionFont()).height();
    const int symbolSide = SymbolIcon::pixelSizeForFont(captionSize);
    qreal y = verticalInset;

    // Category chip and relative date
    const AnyCategory category = AnyCategory::system(m_note.category);
    qreal x = 0;
    SymbolIcon::paint(painter, QRectF(x, y, symbolSide, captionHeight), category.sfSymbol(), symbolSide,
                      accent);
    x += symbolSide + itemSpacing;
    painter.setFont(captionFont(ViewFont::Weight::semibold));
    painter.setPen(secondary);
    painter.drawText(QRectF(x, y, width() - x, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     category.displayName());
    painter.setFont(captionFont());
    painter.setPen(tertiary);
    // The date's rectangle spans the whole width, right-aligned, so it shares the band with the
    // category name drawn from the left.
    painter.drawText(QRectF(0, y, width(), captionHeight), Qt::AlignRight | Qt::AlignVCenter,
                     relativeDateText());
    y += captionHeight + rowSpacing;

    // Preview, at most three lines
    const QFont body = ViewFont::font(bodySize);
    const QFontMetrics bodyMetrics(body);
    painter.setFont(body);
    painter.setPen(text);
    // The layout only finds where lines break at the widget width; each line's text is then drawn
    // separately at its own y.
    QTextLayout layout(m_preview, body);
    layout.beginLayout();
    int lines = 0;
    while (lines < previewLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        QString part = m_preview.mid(line.textStart(), line.textLength());
        // On the third line, the whole rest of the preview from that line's start is passed
        // through elidedToWidth. Text that would run past three lines therefore ends cut on that
        // line.
        if (lines == previewLines - 1)
            part = elidedToWidth(body, m_preview.mid(line.textStart()), width());
        painter.drawText(QRectF(0, y, width(), bodyMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, part);
        y += bodyMetrics.height();
        ++lines;
    }
    layout.endLayout();
    y += rowSpacing;

    // Duration and the unsynced marker
    painter.setFont(captionFont());
    painter.setPen(secondary);
    x = 0;
    // The lambda moves x by reference: past the symbol plus a 4-pixel gap, then past the caption's
    // measured width plus itemSpacing. Each call therefore lays its label right after the previous
    // one.
    const auto label = [&](const QString &symbol, const QString &caption) {
        SymbolIcon::paint(painter, QRectF(x, y, symbolSide, captionHeight), symbol, symbolSide, secondary);
        x += symbolSide + 4;
        painter.drawText(QRectF(x, y, width() - x, captionHeight), Qt::AlignLeft | Qt::AlignVCenter, caption);
        x += QFontMetricsF(captionFont()).horizontalAdvance(caption) + itemSpacing;
    };
    label(QStringLiteral("timer"), durationText());
    // The marker, when shown, follows the duration on the same line.
    if (showsUnsynced())
        label(QStringLiteral("icloud.slash"), QStringLiteral("Unsynced"));
}
