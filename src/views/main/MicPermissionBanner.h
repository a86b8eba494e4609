#pragma once

#include "platform/MicAuthorization.h"
#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>

class PermissionsManager;

// A red strip shown while the microphone may not be used: a tap asks for access when the
// desktop has never asked, else opens the desktop's sound settings where it has them, or
// says what to check. Hidden (taking no space) once access is granted.
class MicPermissionBanner : public QAbstractButton
{
    Q_OBJECT

public:
    explicit MicPermissionBanner(PermissionsManager &permissions, QWidget *parent = nullptr);

    QString hintText() const;
    void handleTap();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    // The width left for the texts beside the symbol.
    int textWidth(int width) const;
    static int wrappedHeight(const QFont &font, const QString &text, int width);

    PermissionsManager &m_permissions;
    MicAuthorization m_status = MicAuthorization::authorized;
    KeyboardFocusMark m_focusMark{this};
};
