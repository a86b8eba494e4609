#pragma once

#include "views/settings/SettingsCard.h"

#include <functional>

class QAbstractButton;

// A settings card holding a neutral icon tile, a title and subtitle, a flexible space and a
// toggle bound to one Bool setting: reading it with `read`, writing each change with `write`.
// The owner calls refresh() when the setting changes elsewhere.
class ToggleRow : public SettingsCard
{
    Q_OBJECT

public:
    ToggleRow(const QString &symbol, const QString &title, const QString &subtitle,
              std::function<bool()> read, std::function<void(bool)> write, QWidget *parent = nullptr);

    QAbstractButton *toggle() const { return m_toggle; }
    void refresh();

private:
    QAbstractButton *m_toggle;
    std::function<bool()> m_read;
    std::function<void(bool)> m_write;
};
