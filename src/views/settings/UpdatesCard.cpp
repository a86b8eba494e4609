#include "views/settings/UpdatesCard.h"

#include "platform/UrlOpener.h"
#include "services/updates/UpdateManager.h"
#include "services/updates/UpdaterController.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/ViewFont.h"
#include "views/settings/IconTile.h"
#include "views/settings/SettingsPalette.h"
#include "views/settings/WrappingColumn.h"

#include <QVBoxLayout>

// The project's version and build number, given by the build (CMakeLists.txt).
#ifndef VELLICOT_VERSION
#define VELLICOT_VERSION ""
#endif
#ifndef VELLICOT_BUILD_NUMBER
#define VELLICOT_BUILD_NUMBER ""
#endif

namespace {

const QString fallbackVersion = QStringLiteral("1.0.0");
const QString fallbackBuild = QStringLiteral("1");
const QString automaticChecksText = QStringLiteral("Automatic update checks are enabled");
const QString automaticChecksOffText = QStringLiteral("Automatic update checks are off");
const QString noFeedText = QStringLiteral("No update feed is set");
constexpr qreal versionSize = 13;
constexpr qreal statusSize = 12;
constexpr qreal buttonTextSize = 11;
constexpr int buttonHeight = 28;
constexpr int buttonPadding = 10;
constexpr qreal buttonRadius = 7;
const ColorPair buttonFill{QStringLiteral("2a2216"), QStringLiteral("fff1df")};

} // namespace

UpdatesCard::UpdatesCard(UpdateManager &updateManager, UrlOpener *urlOpener, QWidget *parent)
    : SettingsCard(parent)
    , m_updateManager(updateManager)
    , m_urlOpener(urlOpener)
    , m_versionLine(new KitLabel(QString(), ViewFont::font(versionSize, ViewFont::Weight::bold),
                                 SettingsPalette::rowTitle, this))
    , m_statusLine(new KitLabel(QString(), ViewFont::font(statusSize), SettingsPalette::secondaryText, this))
    , m_checkButton(new PaintedButton(QStringLiteral("Check for Updates"), this))
    , m_releaseButton(new PaintedButton(QStringLiteral("View Release"), this))
{
    auto *text = new WrappingColumn(this);
    auto *column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_versionLine);
    // A status that does not fit a narrow window wraps instead of pushing the button away.
    m_statusLine->setWordWrap(true);
    column->addWidget(m_statusLine);
    m_versionLine->setText(QStringLiteral("Vellicot ") + appVersionString());

    for (PaintedButton *button : {m_releaseButton, m_checkButton}) {
        button->setTextFont(ViewFont::font(buttonTextSize, ViewFont::Weight::bold));
        button->setContentColor(SettingsPalette::brandOrange);
        button->setFill(buttonFill);
        button->setShape(PaintedButton::Shape::roundedRect, buttonRadius);
        button->setPadding(QMargins(buttonPadding, 0, buttonPadding, 0));
        button->setContentHeight(buttonHeight);
    }
    connect(m_checkButton, &PaintedButton::clicked, this, &UpdatesCard::checkForUpdates);
    // A feed set, changed or removed (by hand, read in at the settings' next write) makes the
    // last check's answer one about another feed: the card says what is set now.
    connect(&m_updateManager, &UpdateManager::feedChanged, this, [this] {
        m_checkAnswered = false;
        showStatus();
    });
    connect(m_releaseButton, &PaintedButton::clicked, this, &UpdatesCard::openReleasePage);
    showStatus();

    addItems({new IconTile(QStringLiteral("arrow.triangle.2.circlepath"), SettingsPalette::brandOrange, this),
              text, nullptr, m_releaseButton, m_checkButton});
}

QString UpdatesCard::appVersionString(const QString &version, const QString &build)
{
    return (version.isEmpty() ? fallbackVersion : version) + QStringLiteral(" (") +
        (build.isEmpty() ? fallbackBuild : build) + QLatin1Char(')');
}

QString UpdatesCard::appVersionString()
{
    return appVersionString(QStringLiteral(VELLICOT_VERSION), QStringLiteral(VELLICOT_BUILD_NUMBER));
}

void UpdatesCard::paintEvent(QPaintEvent *event)
{
    // Read on every draw, so the line always names the running application.
    const QString versionLine = QStringLiteral("Vellicot ") + appVersionString();
    if (m_versionLine->text() != versionLine)
        m_versionLine->setText(versionLine);
    SettingsCard::paintEvent(event);
}

void UpdatesCard::checkForUpdates()
{
    UpdaterController *controller = m_updateManager.updaterController();
    if (!controller)
        return;
    if (!m_checked) {
        m_checked = true;
        connect(controller, &UpdaterController::stateChanged, this, [this] {
            m_checkAnswered = true;
            showStatus();
        });
    }
    // The check reports through the controller's state, shown in the status line.
    controller->checkForUpdates();
}

QString UpdatesCard::statusText() const
{
    return m_statusLine->text();
}

void UpdatesCard::openReleasePage()
{
    if (m_checked && m_urlOpener)
        m_urlOpener->open(m_updateManager.updaterController()->releasePageURL());
}

void UpdatesCard::showStatus()
{
    // The release page, once a check found one: the feed gives it only as a safe address.
    const bool hasReleasePage = m_checked && m_checkAnswered && m_urlOpener &&
        m_updateManager.updaterController()->state() == UpdaterController::State::updateAvailable &&
        m_updateManager.updaterController()->releasePageURL().isValid();
    m_releaseButton->setVisible(hasReleasePage);
    // The controller is asked for only once the user checked: asking makes and starts it.
    if (m_checked && m_checkAnswered) {
        const UpdaterController *controller = m_updateManager.updaterController();
        if (controller->state() != UpdaterController::State::idle && !controller->statusMessage().isEmpty()) {
            setStatus(controller->statusMessage());
            return;
        }
    }
    // Said only when it is so: a feed is set and the scheduled checks run.
    if (m_updateManager.automaticChecksEnabled())
        setStatus(automaticChecksText);
    else
        setStatus(m_updateManager.hasFeed() ? automaticChecksOffText : noFeedText);
}

void UpdatesCard::setStatus(const QString &text)
{
    if (m_statusLine->text() == text)
        return;
    m_statusLine->setText(text);
    if (!isVisible()) // laid out as it is shown
        return;
    // The column, the card and what holds them make room for a longer text in this same pass,
    // inside out: a pass of the event loop later, a frame in between showed it wrapped into
    // the old width and cut off.
    for (QWidget *holder = m_statusLine->parentWidget(); holder; holder = holder->parentWidget()) {
        if (QLayout *layout = holder->layout())
            layout->activate();
    }
}
