/*
 * A window-modal dialog that shows one screenshot large. A toolbar holds its time label and copy,
 * reveal and close buttons, above an image area with previous and next step buttons over its
 * edges. showScreenshot sets the screenshot and its neighbours, then loads the file on the Qt
 * thread pool; a generation counter lets only the latest load reach the image area. Step clicks
 * only emit stepRequested with the neighbour, so moving on takes another showScreenshot call.
 * Copying swaps the copy button to a checkmark briefly, only when the clipboard took the image.
 */
#include "views/detail/media/ScreenshotPreviewView.h"

#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/PaletteRoles.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/media/ScreenshotFiles.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kToolbarPadding = 14;
constexpr int kImagePadding = 18;
// The image area never shrinks below 720×460 and asks for 920×620; inside the 18 px padding, the
// ideal size leaves 884×584 for the picture.
constexpr QSize kMinimumImageArea(720, 460);
constexpr QSize kIdealImageArea(920, 620);
constexpr int kCopiedVisibleMs = 1500;
// Each 80 ms step turns the spinner 30°, so a full turn takes 12 steps, about a second.
constexpr int kSpinnerStepMs = 80;
constexpr int kStepInset = 14;

// Every toolbar button is 24×24; that height also enters the dialog's sizeHint as the toolbar row
// height.
PaintedButton *toolbarButton(const QString &symbol, const QString &tip, QWidget *parent)
{
    auto *button = new PaintedButton(QString(), parent);
    button->setSymbol(symbol);
    button->setSymbolPixelSize(13);
    button->setContentColor(ViewColors::primaryText);
    button->setToolTip(tip);
    button->setFixedSize(24, 24);
    return button;
}
} // namespace

// The image scaled to fit, a spinner while it loads, or a line saying it can't be shown.
class ScreenshotPreviewView::ImageArea : public QWidget
{
public:
    explicit ImageArea(QWidget *parent)
        : QWidget(parent)
    {
        setMinimumSize(kMinimumImageArea);
        m_spin.setInterval(kSpinnerStepMs);
        connect(&m_spin, &QTimer::timeout, this, [this] {
            // The angle wraps at 360; paintEvent rotates the arc by it.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

    // Clears the previous image so paintEvent falls through to the spinner while the new file
    // loads.
    void setLoading()
    {
        m_image = QImage();
        m_missing = false;
        m_spin.start();
        update();
    }
    void setImage(const QImage &image)
    {
        m_spin.stop();
        m_image = image;
        // A null result marks the file missing, which paints the placeholder instead of the
        // spinner.
        m_missing = image.isNull();
        update();
    }
    QSize sizeHint() const override { return kIdealImageArea; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(rect(), ViewColors::sheetBackground.color());
        const QRectF room =
            QRectF(rect()).adjusted(kImagePadding, kImagePadding, -kImagePadding, -kImagePadding);
        if (!m_image.isNull()) {
            // The image is scaled to fit the padded room with its aspect ratio kept, small images
            // enlarged too, and centred. A 1920×1080 image in an 884×584 room draws at 884×497.25.
            const QSizeF fitted = QSizeF(m_image.size()).scaled(room.size(), Qt::KeepAspectRatio);
            painter.drawImage(
                QRectF(room.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), m_image);
            return;
        }
        if (m_missing) {
            // The file is gone or isn't an image: say so rather than spin for ever.
            const QRectF symbol(room.center().x() - 16, room.center().y() - 28, 32, 32);
            SymbolIcon::paint(painter, symbol, QStringLiteral("photo"), 28, ViewColors::mutedText.color());
            painter.setFont(ViewFont::font(13, ViewFont::Weight::semibold));
            painter.setPen(ViewColors::mutedText.color());
            painter.drawText(QRectF(room.left(), symbol.bottom() + 8, room.width(), 24),
                             Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Image not available"));
            return;
        }
        // The spinner is a 270° arc, 18 px across, around the room's centre; drawArc takes
        // sixteenths of a degree, hence 270 * 16.
        painter.translate(room.center());
        painter.rotate(m_angle);
        painter.setPen(QPen(ViewColors::brandOrange.color(), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(-9, -9, 18, 18), 0, 270 * 16);
    }

private:
    QImage m_image;
    bool m_missing = false;
    QTimer m_spin;
    int m_angle = 0;
};

ScreenshotPreviewView::ScreenshotPreviewView(ScreenshotDesktop desktop, QWidget *parent)
    : QDialog(parent)
    , m_desktop(desktop)
{
    setWindowTitle(QStringLiteral("Screenshot"));
    // Window-modal, so the parent window takes no input while the preview is open.
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    PaletteRoles::follow(this, {{QPalette::Window, ViewColors::sheetBackground}});

    m_imageArea = new ImageArea(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar goes above the image area. makeToolbar also creates m_timeLabel and
    // m_copyButton, which showScreenshot and refreshCopyButton need.
    layout->addWidget(makeToolbar());
    layout->addWidget(m_imageArea, 1);

    const auto makeStep = [this](const QString &symbol) {
        auto *button = new PaintedButton(QString(), m_imageArea);
        button->setSymbol(symbol);
        button->setSymbolPixelSize(18);
        button->setContentColor(ViewColors::primaryText);
        button->setFill(ViewColors::columnBackground, 0.88);
        button->setOutline(ViewColors::divider);
        button->setShape(PaintedButton::Shape::roundedRect, 8);
        button->setFixedSize(36, 48);
        return button;
    };
    m_previousButton = makeStep(QStringLiteral("chevron.left"));
    m_nextButton = makeStep(QStringLiteral("chevron.right"));
    m_previousButton->setToolTip(QStringLiteral("Previous screenshot"));
    m_nextButton->setToolTip(QStringLiteral("Next screenshot"));
    // The step buttons are children of the image area with their own row layout. They sit over the
    // picture at its left and right edges, 14 px in and vertically centred.
    auto *steps = new QHBoxLayout(m_imageArea);
    steps->setContentsMargins(kStepInset, 0, kStepInset, 0);
    steps->addWidget(m_previousButton, 0, Qt::AlignVCenter);
    steps->addStretch();
    steps->addWidget(m_nextButton, 0, Qt::AlignVCenter);
    // Without a neighbour a click does nothing; showScreenshot also hides the button then.
    connect(m_previousButton, &QAbstractButton::clicked, this, [this] {
        if (m_previous)
            Q_EMIT stepRequested(*m_previous);
    });
    connect(m_nextButton, &QAbstractButton::clicked, this, [this] {
        if (m_next)
            Q_EMIT stepRequested(*m_next);
    });
}

QWidget *ScreenshotPreviewView::makeToolbar()
{
    auto *toolbar = new QWidget(this);
    toolbar->setAutoFillBackground(true);
    PaletteRoles::follow(toolbar, {{QPalette::Window, ViewColors::columnBackground}});

    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(kToolbarPadding, kToolbarPadding, kToolbarPadding, kToolbarPadding);
    row->setSpacing(10);
    m_timeLabel = new KitLabel(QString(), ViewFont::monospaced(13, ViewFont::Weight::bold),
                               ViewColors::brandOrange, toolbar);
    row->addWidget(m_timeLabel);
    row->addWidget(new KitLabel(QStringLiteral("Screenshot"), ViewFont::font(13, ViewFont::Weight::semibold),
                                ViewColors::primaryText, toolbar));
    row->addStretch();
    m_copyButton = toolbarButton(QStringLiteral("doc.on.clipboard"), QStringLiteral("Copy image"), toolbar);
    connect(m_copyButton, &QAbstractButton::clicked, this, &ScreenshotPreviewView::copyImage);
    row->addWidget(m_copyButton);
    auto *reveal = toolbarButton(QStringLiteral("folder"), QStringLiteral("Reveal in Files"), toolbar);
    // Without a file manager the button stays but does nothing.
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        if (m_desktop.fileManager)
            revealScreenshot(*m_desktop.fileManager, m_screenshot);
    });
    row->addWidget(reveal);
    auto *close = toolbarButton(QStringLiteral("xmark"), QStringLiteral("Close"), toolbar);
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return toolbar;
}

QSize ScreenshotPreviewView::sizeHint() const
{
    // The ideal image area plus the toolbar (a 24 px button row and 14 px padding above and below)
    // gives 920×672.
    return QSize(kIdealImageArea.width(), kIdealImageArea.height() + 24 + 2 * kToolbarPadding);
}

void ScreenshotPreviewView::showScreenshot(const NoteScreenshot &screenshot,
                                           const std::optional<NoteScreenshot> &previous,
                                           const std::optional<NoteScreenshot> &next)
{
    m_screenshot = screenshot;
    m_previous = previous;
    m_next = next;
    // A new screenshot drops any "Copied!" state left from the previous one.
    m_showCopied = false;
    refreshCopyButton();
    m_timeLabel->setText(screenshotTimeLabel(screenshot));
    m_previousButton->setVisible(previous.has_value());
    m_nextButton->setVisible(next.has_value());

    // The full file, read off the main thread; a step before it arrives makes it stale.
    m_imageState = ImageState::loading;
    m_imageArea->setLoading();
    // Each call takes a new generation number. A load that finishes after a later call sees a
    // different number and is dropped, so stepping quickly never shows an older image.
    const quint64 generation = ++m_loadGeneration;
    // The watcher is parented to the dialog and deletes itself once finished, whether its result
    // is used or not.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_loadGeneration)
            return;
        const QImage image = watcher->result();
        // m_imageState records the outcome; the image area gets only the image and derives its own
        // missing state from its nullness.
        m_imageState = image.isNull() ? ImageState::missing : ImageState::shown;
        m_imageArea->setImage(image);
    });
    const QString path = screenshot.imageURL.toLocalFile();
    watcher->setFuture(QtConcurrent::run([path] { return QImage(path); }));
}

void ScreenshotPreviewView::copyImage()
{
    // The confirmation is only shown for an image that really reached the clipboard.
    if (!m_desktop.clipboard || !copyScreenshotImage(*m_desktop.clipboard, m_screenshot))
        return;
    m_showCopied = true;
    refreshCopyButton();
    // After 1.5 s the button returns to its copy look; the timer is tied to the dialog, so it does
    // not fire once the dialog is gone.
    QTimer::singleShot(kCopiedVisibleMs, this, [this] {
        m_showCopied = false;
        refreshCopyButton();
    });
}

void ScreenshotPreviewView::refreshCopyButton()
{
    // Symbol, colour and tooltip all switch from the one flag, so they change together.
    m_copyButton->setSymbol(m_showCopied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.clipboard"));
    m_copyButton->setContentColor(m_showCopied ? ViewColors::brandOrange : ViewColors::primaryText);
    m_copyButton->setToolTip(m_showCopied ? QStringLiteral("Copied!") : QStringLiteral("Copy image"));
    m_copyButton->update();
}
