/*
 * Builds a settings row's caption: a bold title over an optional smaller subtitle, in a
 * margin-free column. The subtitle label exists only if the constructor gets a non-null string, so
 * setSubtitleText does nothing on a row made without one.
 */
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
    : WrappingColumn(parent)
    , m_title(new KitLabel(title, ViewFont::font(titlePixelSize, ViewFont::Weight::bold),
                           SettingsPalette::rowTitle, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(titleSubtitleSpacing);
    column->addWidget(m_title);
    // The test is isNull, not isEmpty. An empty but non-null string still creates the subtitle
    // label, so its text can be filled in later.
    if (!subtitle.isNull()) {
        m_subtitle =
            new KitLabel(subtitle, ViewFont::font(subtitlePixelSize), SettingsPalette::rowSubtitle, this);
        // In a narrow window the subtitle wraps, so the row's control stays in reach.
        m_subtitle->setWordWrap(true);
        column->addWidget(m_subtitle);
    }
}

void RowLabel::setSubtitleText(const QString &text)
{
    if (m_subtitle)
        m_subtitle->setText(text);
}
