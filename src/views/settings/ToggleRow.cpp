/*
 * Binds one toggle to a setting through two callbacks: m_read supplies the shown state, and each
 * user toggle goes to m_write. refresh() re-reads under a signal blocker so that showing a value
 * does not write it back.
 */
#include "views/settings/ToggleRow.h"

#include "views/settings/IconTile.h"
#include "views/settings/RowLabel.h"
#include "views/settings/SettingsControls.h"

#include <QAbstractButton>
#include <QSignalBlocker>

ToggleRow::ToggleRow(const QString &symbol, const QString &title, const QString &subtitle,
                     std::function<bool()> read, std::function<void(bool)> write, QWidget *parent)
    : SettingsCard(parent)
    , m_toggle(SettingsControls::makeToggle(this))
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    m_toggle->setAccessibleName(title);
    addItems({new IconTile(symbol, this), new RowLabel(title, subtitle, this), nullptr, m_toggle});
    // Read before connecting, so the initial state is not written back through m_write.
    refresh();
    connect(m_toggle, &QAbstractButton::toggled, this, [this](bool on) { m_write(on); });
}

void ToggleRow::refresh()
{
    const QSignalBlocker blocker(m_toggle);
    m_toggle->setChecked(m_read());
}
