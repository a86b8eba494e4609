#pragma once

#include "views/settings/SettingsCard.h"

class KitLabel;
class PaintedButton;
class UpdateManager;
class UrlOpener;

// "Updates": the application's name and version and a manual update check; when the check
// finds a newer release, a button that opens its page.
class UpdatesCard : public SettingsCard
{
    Q_OBJECT

public:
    // urlOpener is not owned; without it no release page is offered.
    explicit UpdatesCard(UpdateManager &updateManager, UrlOpener *urlOpener = nullptr,
                         QWidget *parent = nullptr);

    // "<version> (<build>)", each part "1.0.0" and "1" when not given.
    static QString appVersionString(const QString &version, const QString &build);
    // The running application's: its version and the build number it was made with.
    static QString appVersionString();

    PaintedButton *checkButton() const { return m_checkButton; }
    PaintedButton *releaseButton() const { return m_releaseButton; }
    QString statusText() const;
    KitLabel *statusLine() const { return m_statusLine; }
    void checkForUpdates();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showStatus();
    void setStatus(const QString &text);
    void openReleasePage();

    UpdateManager &m_updateManager;
    UrlOpener *m_urlOpener;
    KitLabel *m_versionLine;
    KitLabel *m_statusLine;
    PaintedButton *m_checkButton;
    PaintedButton *m_releaseButton;
    bool m_checked = false;
    // The controller's state answers a check of the feed that is set.
    bool m_checkAnswered = false;
};
