#pragma once

#include "views/common/CardFrame.h"

#include <QHBoxLayout>

class QLayout;

// One settings card: a row of controls, vertically centred, 12 apart, padded 12, on the card
// fill in a rounded rectangle of radius 10 outlined by the card outline.
class SettingsCard : public CardFrame
{
    Q_OBJECT

public:
    static constexpr int spacing = 12;
    static constexpr int padding = 12;
    static constexpr qreal cornerRadius = 10;

    explicit SettingsCard(QWidget *parent = nullptr);
    SettingsCard(int spacing, int padding, QWidget *parent = nullptr);

    QHBoxLayout *row() const { return m_row; }
    // Adds widgets left to right; nullptr adds the flexible space.
    void addItems(std::initializer_list<QWidget *> items);

private:
    QHBoxLayout *m_row;
};
