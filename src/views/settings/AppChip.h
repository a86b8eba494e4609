#pragma once

#include "views/common/CardFrame.h"

class KitLabel;
class PaintedButton;

// One chosen application of a template: its name in a small capsule with a remove button.
class AppChip : public CardFrame
{
    Q_OBJECT

public:
    AppChip(const QString &bundleID, const QString &displayName, QWidget *parent = nullptr);

    QString bundleID() const { return m_bundleID; }
    QString displayName() const;
    void setDisplayName(const QString &name);
    PaintedButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeRequested(const QString &bundleID);

private:
    QString m_bundleID;
    KitLabel *m_name;
    PaintedButton *m_remove;
};
