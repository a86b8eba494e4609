/*
 * Builds the sidebar's shortcuts footer: a caption over a clickable card showing the keys bound to
 * recording and to quick dictation, and a popup editor that opens beside the card. The card reads
 * its texts through ShortcutText from GlobalShortcuts at construction, on each status change while
 * the editor is not showing, and whenever the editor hides. The editor is built on its first
 * showing and kept; each of its sections holds a widget from the recorder factory or, lacking one,
 * a label of the current keys, so a factory set after that first showing has no effect.
 */
#include "views/main/ShortcutFooter.h"

#include "services/desktop/GlobalShortcuts.h"
#include "services/desktop/HotkeyManager.h"
#include "views/common/CardFrame.h"
#include "views/common/KeyboardFocusMark.h"
#include "views/common/KitLabel.h"
#include "views/common/PaletteRoles.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/main/ShortcutText.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using Weight = ViewFont::Weight;

namespace {

constexpr qreal captionTracking = 1.1;
constexpr int editorWidth = 240;
constexpr qreal cardRadius = 9;
constexpr int editorPadding = 16;

// A card that reports clicks anywhere on it, and Space where Tab brought the keyboard to it.
class ClickableCard : public CardFrame
{
public:
    // Left unset, clicks do nothing and Space goes on to CardFrame.
    std::function<void()> onClick;

    // A click does not give the card focus; only Tab does, which is when the focus mark shows.
    ClickableCard() { setFocusPolicy(Qt::TabFocus); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a left release inside the card counts, so pressing and dragging off it cancels the
        // click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Any other key, or Space with a modifier, goes on to CardFrame's handling.
        if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier || !onClick) {
            CardFrame::keyPressEvent(event);
            return;
        }
        onClick();
    }

    void paintEvent(QPaintEvent *event) override
    {
        CardFrame::paintEvent(event);
        QPainter painter(this);
        // Painted after the card so the mark lies over its fill and outline, following the card's
        // corner radius.
        m_focusMark.paint(painter, QRectF(rect()), cardRadius);
    }

private:
    KeyboardFocusMark m_focusMark{this};
};

// The popup closes like a popover: a click outside or Escape; its owner hears of it.
class EditorPopup : public QFrame
{
public:
    std::function<void()> onClosed;

    // As a Qt::Popup window it hides on a click outside and on Escape, which hideEvent reports.
    EditorPopup(QWidget *parent)
        : QFrame(parent, Qt::Popup)
    {
    }

protected:
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        // Every hide, however it came about, reports the close.
        if (onClosed)
            onClosed();
    }
};

} // namespace

ShortcutFooter::ShortcutFooter(GlobalShortcuts *shortcuts, QWidget *parent)
    : QWidget(parent)
    , m_shortcuts(shortcuts)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(new KitLabel(QStringLiteral("Shortcuts"),
                                   ViewFont::caption(10, Weight::bold, captionTracking),
                                   ViewColors::mutedText));
    layout->addWidget(buildCard());
    // Read once before connecting, so the card shows keys without waiting for a status; with no
    // GlobalShortcuts each text reads "Not set".
    refreshShortcutTexts();
    // Every change of a binding (here, in the settings, in onboarding) ends in a new grab,
    // which reports its status. While the editor is open the card keeps its texts; they are
    // read again when it closes.
    if (m_shortcuts) {
        connect(m_shortcuts, &GlobalShortcuts::statusChanged, this, [this] {
            // m_editor is null until the editor is first shown.
            if (!m_editor || !m_editor->isVisible())
                refreshShortcutTexts();
        });
    }
}

QFrame *ShortcutFooter::editor() const
{
    return m_editor;
}

void ShortcutFooter::setRecorderFactory(RecorderFactory factory)
{
    m_recorderFactory = std::move(factory);
}

// capLabel is written into the caller's member so refreshShortcutTexts can set the key text later;
// the label starts empty.
QWidget *ShortcutFooter::buildRow(const QString &symbol, const QString &colorHex, KitLabel *&capLabel)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(new SymbolView(symbol, 11, ColorPair::fixed(colorHex), 18));
    auto *cap = new CardFrame;
    cap->setFill(ViewColors::selectedFill);
    cap->setCornerRadius(5);
    auto *capLayout = new QHBoxLayout(cap);
    capLayout->setContentsMargins(6, 2, 6, 2);
    capLabel = new KitLabel(QString(), ViewFont::monospaced(12, Weight::bold), ViewColors::primaryText);
    capLayout->addWidget(capLabel);
    layout->addWidget(cap);
    // The stretch pushes the pencil symbol to the row's right edge.
    layout->addStretch();
    layout->addWidget(new SymbolView(QStringLiteral("pencil"), 10, ViewColors::mutedText));
    return row;
}

QWidget *ShortcutFooter::buildCard()
{
    auto *card = new ClickableCard;
    card->setObjectName(QStringLiteral("shortcutCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setFill(ViewColors::columnBackground);
    card->setOutline(ViewColors::divider);
    card->setCornerRadius(cardRadius);
    // Any click or Space on the card opens the editor.
    card->onClick = [this] { showEditor(); };
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(5);
    layout->addWidget(buildRow(QStringLiteral("mic.fill"), QStringLiteral("ff8c00"), m_recordCap));
    layout->addWidget(buildRow(QStringLiteral("doc.on.clipboard"), QStringLiteral("1a80c4"), m_dictateCap));
    // Kept so showEditor can place the popup against the card.
    m_card = card;
    return card;
}

void ShortcutFooter::refreshShortcutTexts()
{
    const auto textOf = [this](const QString &name) {
        return m_shortcuts ? ShortcutText::shortcutDisplayText(*m_shortcuts, name)
                           : QStringLiteral("Not set");
    };
    // Kept as well as shown, for the fallback labels buildEditor makes.
    m_recordText = textOf(HotkeyManager::startRecordingName);
    m_dictateText = textOf(HotkeyManager::quickDictationName);
    m_recordCap->setText(m_recordText);
    m_dictateCap->setText(m_dictateText);
}

void ShortcutFooter::buildEditor()
{
    auto *popup = new EditorPopup(this);
    popup->setObjectName(QStringLiteral("shortcutEditor"));
    popup->setFixedWidth(editorWidth);
    popup->setAutoFillBackground(true);
    PaletteRoles::follow(popup, {{QPalette::Window, ViewColors::sheetBackground}});
    // Status changes were skipped while the editor was open, so the texts are read again as it
    // closes.
    popup->onClosed = [this] { refreshShortcutTexts(); };
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);
    layout->setSpacing(12);
    layout->addWidget(
        new KitLabel(QStringLiteral("Shortcuts"), ViewFont::font(13, Weight::bold), ViewColors::primaryText));
    const std::pair<QString, QString> sections[] = {
        {QStringLiteral("Record & Save"), HotkeyManager::startRecordingName},
        {QStringLiteral("Quick Dictation"), HotkeyManager::quickDictationName},
    };
    for (const auto &[caption, name] : sections) {
        auto *section = new QVBoxLayout;
        section->setSpacing(6);
        section->addWidget(
            new KitLabel(caption, ViewFont::font(11, Weight::semibold), ViewColors::secondaryText));
        // The factory gets the binding's name and the popup as parent; a null result falls back to
        // a label.
        QWidget *recorder = m_recorderFactory ? m_recorderFactory(name, popup) : nullptr;
        if (!recorder) {
            // Without a recorder the popup still tells which keys are set.
            recorder = new KitLabel(name == HotkeyManager::startRecordingName ? m_recordText : m_dictateText,
                                    ViewFont::monospaced(12, Weight::bold), ViewColors::primaryText);
        }
        section->addWidget(recorder);
        layout->addLayout(section);
    }
    // Set only once the popup is complete; later showings reuse it.
    m_editor = popup;
}

void ShortcutFooter::showEditor()
{
    if (!m_editor)
        buildEditor();
    // Opens beside the sidebar, to the right of the card.
    m_editor->adjustSize();
    const QPoint anchor = m_card->mapToGlobal(QPoint(m_card->width() + 8, 0));
    // The popup's bottom lines up with the card's bottom, 8 pixels right of the card, so a taller
    // popup extends upward.
    m_editor->move(anchor.x(), anchor.y() + m_card->height() - m_editor->height());
    m_editor->show();
}
