#pragma once

#include "recorder/SymbolButton.h"

#include <optional>

class CountBadge;

// The round icon of the notch layout's buttons: the symbol on a circle of its own colour, and
// an optional count dot at the top-right corner.
class NotchIconButton : public SymbolButton
{
    Q_OBJECT

public:
    NotchIconButton(const QString &symbol, const QColor &foreground, QWidget *parent = nullptr);

    void setForeground(const QColor &foreground);
    void setBadge(const std::optional<QString> &badge);
    // The badge text; empty when there is none.
    QString badge() const;

private:
    CountBadge *badgeWidget();

    CountBadge *m_badge = nullptr;
};
