#include "app/MenuBarController.h"

#include "app/Appearance.h"
#include "app/AppState.h"
#include "app/Colors.h"
#include "app/MenuBarMenuView.h"
#include "app/VellicotLogoMark.h"
#include "model/UserProfile.h"
#include "storage/NoteStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int iconPoints = 16;
constexpr qreal iconScale = 2.0;
constexpr int popupGap = 4;

QIcon drawnRecordingIcon()
{
    QPixmap picture(QSize(iconPoints, iconPoints) * iconScale);
    picture.setDevicePixelRatio(iconScale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red = colorFromHex(u"ff3b30");
    painter.setPen(QPen(red, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(1, 1, iconPoints - 2, iconPoints - 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(QRectF(4.5, 4.5, iconPoints - 9, iconPoints - 9));
    return QIcon(picture);
}

// The popup closes at a click outside it. Qt ends such a click with the popup, so after a row
// that keeps the popup open ("Copied!") the next click in another of the application's windows
// would do nothing there: it is passed on, whole, to the window under the pointer. The button's
// own release cannot be relied on to follow: it can reach the popup's window while it closes
// and be lost there, which would leave the button below held down.
// A click on the tray icon only closes the popup, as a click on an open menu's button does: on
// an XEmbed tray the icon is a window of this application, and the click passed on to it would
// open the popup again.
class TrayPopup : public QWidget
{
public:
    explicit TrayPopup(const QSystemTrayIcon &icon)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
        , m_icon(icon)
    {
        // Passed on here, not by Qt as well.
        setAttribute(Qt::WA_NoMouseReplay);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint())) {
            QWidget::mousePressEvent(event);
            return;
        }
        close();
        const QPoint global = event->globalPosition().toPoint();
        if (!m_icon.geometry().contains(global))
            passOn(*event, global);
    }

private:
    static void passOn(const QMouseEvent &event, const QPoint &global)
    {
        QWidget *target = QApplication::widgetAt(global);
        QWindow *window = target ? target->window()->windowHandle() : nullptr;
        if (!window)
            return;
        // Made and sent on a later turn, once the popup has let the pointer go; made then, since
        // a mouse event's point follows the device until it is delivered.
        QMetaObject::invokeMethod(
            window,
            [window = QPointer<QWindow>(window), global, button = event.button(),
             modifiers = event.modifiers()] {
                for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    if (!window)
                        return;
                    const QPointF local = window->mapFromGlobal(global);
                    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
                    QMouseEvent click(type, local, local, global, button, buttons, modifiers);
                    QCoreApplication::sendEvent(window, &click);
                }
            },
            Qt::QueuedConnection);
    }

    const QSystemTrayIcon &m_icon;
};

} // namespace

MenuBarController::MenuBarController(AppState &appState, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
{
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_popover = std::make_unique<TrayPopup>(*m_statusItem);
    m_popover->setWindowTitle(QStringLiteral("Vellicot"));
    m_popover->setFixedSize(MenuBarMenuView::popupWidth, MenuBarMenuView::popupHeight);
    auto *layout = new QVBoxLayout(m_popover.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_menuView = new MenuBarMenuView(m_appState, m_popover.get());
    layout->addWidget(m_menuView);
    m_popover->setPalette(Appearance::shared().palette());
    connect(&Appearance::shared(), &Appearance::changed, m_popover.get(), [this]() {
        m_popover->setPalette(Appearance::shared().palette());
        m_menuView->refresh();
    });
    connect(m_menuView, &MenuBarMenuView::rowActivated, m_popover.get(), &QWidget::close);
    connect(m_menuView, &MenuBarMenuView::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    m_statusItem->setIcon(idleIcon());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                    togglePopover();
            });
    bind();
    m_statusItem->show();
}

MenuBarController::~MenuBarController() = default;

void MenuBarController::bind()
{
    connect(m_appState.noteStore(), &NoteStore::notesChanged, this, &MenuBarController::updateTooltip,
            Qt::QueuedConnection);
    connect(&m_appState.profile(), &UserProfile::localOnlyChanged, this, &MenuBarController::updateTooltip,
            Qt::QueuedConnection);
    connect(
        &m_appState, &AppState::recordingStateChanged, this,
        [this]() { updateIcon(m_appState.recordingState()); }, Qt::QueuedConnection);
    updateTooltip();
}

QString MenuBarController::tooltip(const QList<Note> &notes, bool localOnly)
{
    if (localOnly)
        return QStringLiteral("Vellicot \u00b7 local only");
    const auto unsynced =
        std::count_if(notes.begin(), notes.end(), [](const Note &note) { return !note.syncedAt; });
    if (unsynced > 0)
        return QStringLiteral("Vellicot \u00b7 %1 unsynced").arg(unsynced);
    return QStringLiteral("Vellicot");
}

void MenuBarController::updateTooltip()
{
    m_statusItem->setToolTip(tooltip(m_appState.noteStore()->notes(), m_appState.profile().localOnly()));
}

QIcon MenuBarController::idleIcon()
{
    const QPixmap mark = VellicotLogoMark::pixmap(iconPoints, iconScale);
    if (mark.isNull())
        return QIcon::fromTheme(QStringLiteral("audio-input-microphone-symbolic"));
    return QIcon(mark);
}

QIcon MenuBarController::recordingIcon() const
{
    if (m_recordingIconRenderer) {
        const QIcon icon = m_recordingIconRenderer();
        if (!icon.isNull())
            return icon;
    }
    return drawnRecordingIcon();
}

void MenuBarController::setRecordingIconRenderer(std::function<QIcon()> renderer)
{
    m_recordingIconRenderer = std::move(renderer);
    updateIcon(m_appState.recordingState());
}

void MenuBarController::updateIcon(const RecordingState &state)
{
    m_statusItem->setIcon(state.is(RecordingState::Kind::recording) ? recordingIcon() : idleIcon());
}

QPoint MenuBarController::popupPosition() const
{
    const QRect icon = m_statusItem->geometry();
    QScreen *screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QSize size = m_popover->size();
    QPoint position;
    if (icon.isValid()) {
        position = QPoint(icon.center().x() - size.width() / 2, icon.bottom() + popupGap);
        // A tray at the bottom of the screen opens the popup above the icon.
        if (position.y() + size.height() > available.bottom())
            position.setY(icon.top() - popupGap - size.height());
    } else {
        position = QPoint(available.right() - size.width(), available.top() + popupGap);
    }
    position.setX(qBound(available.left(), position.x(), available.right() - size.width()));
    position.setY(qBound(available.top(), position.y(), available.bottom() - size.height()));
    return position;
}

void MenuBarController::togglePopover()
{
    if (m_popover->isVisible()) {
        m_popover->close();
        return;
    }
    m_menuView->refresh();
    m_popover->move(popupPosition());
    m_popover->show();
}
