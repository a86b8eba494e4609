#pragma once

#include "model/AnyCategory.h"
#include "model/CleanupStyle.h"
#include "model/CustomCategory.h"

#include <QList>
#include <QWidget>

#include <functional>

class PaintedButton;
class QMenu;

// The note's actions at the right of the pane's header: a wide row (Copy, Copy bundle, Share,
// Export, Style, Edit) when it fits the width the header offers, else a compact one (copy,
// edit and a "More" menu). The bar is as wide as the row it shows. Where the header has no
// room for its category menu, the "More" menu holds the categories instead.
class DetailActionBar : public QWidget
{
    Q_OBJECT

public:
    explicit DetailActionBar(QWidget *parent = nullptr);

    void setCopyConfirmed(bool confirmed);
    void setBundleCopyConfirmed(bool confirmed);
    // The bundle control is drawn faint for a note without screenshots; it stays enabled.
    void setHasScreenshots(bool hasScreenshots);
    // Edit is disabled while there is a reason, which its tooltip gives; empty enables it.
    void setEditRefused(const QString &reason);
    // The width the header can give the bar: the first row (wide, then compact) whose ideal
    // width fits it is shown.
    void offerWidth(int width);
    bool showsWideRow() const;
    int wideRowWidth() const;
    // Whether the "More" menu offers the categories, the note's own one ticked: the header
    // asks for it where it leaves its category menu out.
    void offerCategories(bool offered);
    void setCategory(const AnyCategory &category);
    // Read when the menu opens, so categories added in the settings show at once.
    void setCustomCategories(std::function<QList<CustomCategory>()> source);
    // The "More" menu's items, in order (also for tests).
    void fillMoreMenu(QMenu &menu);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // For tests: the controls by the name of their action.
    PaintedButton *wideButton(const QString &name) const;

Q_SIGNALS:
    void copyRequested();
    void bundleCopyRequested();
    void shareRequested();
    void exportRequested();
    void styleRequested(CleanupStyle style);
    void editRequested();
    void categoryChosen(const AnyCategory &category);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWideRow();
    void buildCompactRow();
    void addStyleItems(QMenu &menu);
    void showCompactConfirmed();
    void chooseRow();
    void placeShownRow();

    QWidget *m_wide = nullptr;
    QWidget *m_compact = nullptr;
    PaintedButton *m_copy = nullptr;
    PaintedButton *m_bundle = nullptr;
    PaintedButton *m_compactCopy = nullptr;
    PaintedButton *m_edit = nullptr;
    PaintedButton *m_compactEdit = nullptr;
    int m_offeredWidth = 0;
    bool m_copyConfirmed = false;
    bool m_bundleConfirmed = false;
    bool m_offersCategories = false;
    AnyCategory m_category;
    std::function<QList<CustomCategory>()> m_customCategories;
};
