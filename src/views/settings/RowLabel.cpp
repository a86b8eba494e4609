#include "views/settings/RowLabel.h"

#include "views/common/KitLabel.h"
#include "views/common/ViewFont.h"
#include "views/settings/SettingsPalette.h"

#include <QVBoxLayout>

namespace {
constexpr int titleSubtitleSpacing = 2;
constexpr qreal titlePixelSize = 13;
constexpr qreal subtitlePixelSize = 11;
} // namespace

RowLabel::RowLabel(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_title(new KitLabel(title, ViewFont::font(titlePixelSize, ViewFont::Weight::bold),
                           SettingsPalette::rowTitle))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(titleSubtitleSpacing);
    column->addWidget(m_title);
    if (!subtitle.isNull()) {
        m_subtitle = new KitLabel(subtitle, ViewFont::font(subtitlePixelSize), SettingsPalette::rowSubtitle);
        column->addWidget(m_subtitle);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RowLabel::setSubtitleText(const QString &text)
{
    if (m_subtitle)
        m_subtitle->setText(text);
}
