#pragma once

#include "StorageFixture.h"
#include "WaitUntil.h"

#include "app/Appearance.h"
#include "model/Settings.h"
#include "storage/TemplateStore.h"
#include "views/settings/SettingsPalette.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

// Pictures of the views for a reviewer to look at: build/shots/<name>-light.png and -dark.png.
namespace settingsshots {

inline void setAppearance(const QString &choice)
{
    Settings::shared().setValue(Appearance::appearanceKey, choice);
}

inline void save(QWidget *widget, const QString &name)
{
    const QString folder = QStringLiteral(VELLICOT_BINARY_DIR) + QStringLiteral("/shots/");
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(folder + name + QStringLiteral(".png"))) << name.toStdString();
}

// A piece of the panel drawn on the panel's background, as it shows in the panel.
inline void saveOnPanel(QWidget *widget, const QString &name)
{
    const QString folder = QStringLiteral(VELLICOT_BINARY_DIR) + QStringLiteral("/shots/");
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    QPixmap picture(widget->size());
    picture.fill(SettingsPalette::panelBackground.color());
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(picture.save(folder + name + QStringLiteral(".png"))) << name.toStdString();
}

// The widget drawn in both appearances, at the given width (its height follows the content).
inline void saveLightAndDark(QWidget *widget, const QString &name, int width)
{
    for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
        setAppearance(choice);
        widget->setFixedWidth(width);
        widget->setMinimumHeight(0);
        widget->resize(width,
                       widget->heightForWidth(width) > 0 ? widget->heightForWidth(width)
                                                         : widget->sizeHint().height());
        saveOnPanel(widget, name + QLatin1Char('-') + choice);
    }
    setAppearance(QStringLiteral("light"));
}

} // namespace settingsshots

// A template store on a fresh database file, seeded with the built-ins and loaded.
class TemplateStoreFixture : public StorageFixture
{
protected:
    void SetUp() override
    {
        database = openDatabase();
        store = std::make_unique<TemplateStore>(database, true);
        await(store->reloadTemplates());
    }

    static Template customTemplate(const QString &name, qint64 sortOrder = 999)
    {
        Template t;
        t.id = QUuid::createUuid();
        t.name = name;
        t.body = QStringLiteral("{{content}}");
        t.sortOrder = sortOrder;
        t.createdAt = t.updatedAt = QDateTime::currentDateTimeUtc();
        return t;
    }

    std::shared_ptr<Database> database;
    std::unique_ptr<TemplateStore> store;
};
