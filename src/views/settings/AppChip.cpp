/*
 * Builds a capsule-shaped chip that shows an application's display name next to a small remove
 * button, in one horizontal row. The bundle id is fixed at construction, while the name can be
 * read and replaced later. A press on the button removes nothing by itself: it emits
 * removeRequested with the stored id, and the owner must drop the chip.
 */
#include "views/settings/AppChip.h"

#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QHBoxLayout>

namespace {
constexpr qreal nameSize = 11;
constexpr qreal removeSymbolSize = 10;
constexpr qreal fillOpacity = 0.12;
constexpr int spacing = 4;
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4;
} // namespace

AppChip::AppChip(const QString &bundleID, const QString &displayName, QWidget *parent)
    : CardFrame(parent)
    , m_bundleID(bundleID)
    , m_name(new KitLabel(displayName, ViewFont::font(nameSize, ViewFont::Weight::medium),
                          ViewColors::primaryText, this))
    , m_remove(new PaintedButton(QString(), this))
{
    setFill(ViewColors::secondaryText, fillOpacity);
    setCapsule(true);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMaximumLines(1);
    m_remove->setSymbol(QStringLiteral("xmark.circle.fill"));
    m_remove->setSymbolPixelSize(removeSymbolSize);
    m_remove->setContentColor(ViewColors::secondaryText);
    m_remove->setAccessibleName(QStringLiteral("Remove"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->setSpacing(spacing);
    // The name gets stretch 1, so spare width goes to the label and the button keeps its own size
    // at the trailing edge.
    row->addWidget(m_name, 1);
    row->addWidget(m_remove);
    connect(m_remove, &PaintedButton::clicked, this, [this] { Q_EMIT removeRequested(m_bundleID); });
}

QString AppChip::displayName() const
{
    return m_name->text();
}

void AppChip::setDisplayName(const QString &name)
{
    m_name->setText(name);
}
