#pragma once

#include "platform/MicAuthorization.h"

#include <QAbstractButton>

class PermissionsManager;

// A red strip shown while the microphone may not be used: a tap asks for access when the
// desktop has never asked, else points to the desktop's settings. Hidden (taking no space)
// once access is granted.
class MicPermissionBanner : public QAbstractButton
{
    Q_OBJECT

public:
    explicit MicPermissionBanner(PermissionsManager &permissions, QWidget *parent = nullptr);

    QString hintText() const;
    void handleTap();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    PermissionsManager &m_permissions;
    MicAuthorization m_status = MicAuthorization::authorized;
};
