#pragma once

#include "views/settings/SettingsCard.h"

class KitLabel;
class PaintedButton;
class UpdateManager;

// "Updates": the application's name and version and a manual update check.
class UpdatesCard : public SettingsCard
{
    Q_OBJECT

public:
    explicit UpdatesCard(UpdateManager &updateManager, QWidget *parent = nullptr);

    // "<version> (<build>)", each part "1.0.0" and "1" when not given.
    static QString appVersionString(const QString &version, const QString &build);
    // The running application's: its version and the build number it was made with.
    static QString appVersionString();

    PaintedButton *checkButton() const { return m_checkButton; }
    QString statusText() const;
    void checkForUpdates();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showStatus();

    UpdateManager &m_updateManager;
    KitLabel *m_versionLine;
    KitLabel *m_statusLine;
    PaintedButton *m_checkButton;
    bool m_checked = false;
};
