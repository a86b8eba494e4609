#pragma once

#include "views/settings/InstalledApplications.h"

#include <QDialog>
#include <QFutureWatcher>

class KitLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class RunningApplications;

// The sheet in which the applications of a template are chosen: the installed applications
// by name, searchable; a press on one adds or removes its id. Each change is announced at
// once through selectionChanged; "Done" only closes the sheet.
class AppPickerSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 300;
    static constexpr int sheetHeight = 440;
    // The list items' role that says whether the row's application is chosen.
    static constexpr int chosenRole = Qt::UserRole + 1;

    // The folders of desktop entries to read; the XDG application folders by default.
    AppPickerSheet(const QStringList &selection, const QStringList &folders, QWidget *parent = nullptr);

    QStringList selection() const { return m_selection; }
    QList<InstalledApplications::Entry> apps() const { return m_apps; }
    QList<InstalledApplications::Entry> filteredApps() const;
    bool isLoading() const;
    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    // Where the running applications are listed from (after the installed ones); may be null.
    void setRunningApplications(RunningApplications *running) { m_running = running; }
    void toggleApp(const QString &id);

Q_SIGNALS:
    void selectionChanged(const QStringList &selection);
    // The scan has filled the list (it may have found nothing).
    void appsLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadApps();
    void refreshList();

    QStringList m_selection;
    QStringList m_folders;
    RunningApplications *m_running = nullptr;
    QList<InstalledApplications::Entry> m_apps;
    QFutureWatcher<QList<InstalledApplications::Entry>> m_scan;
    QLineEdit *m_search;
    QListWidget *m_list;
    QStackedWidget *m_content;
};
