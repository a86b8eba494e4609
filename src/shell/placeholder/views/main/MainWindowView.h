#pragma once

#include <QWidget>

class AppState;
class QLabel;

// Stands in for the main window's root until the window of notes is built: it shows how
// many notes there are and reloads them when shown, off the main thread's way.
class MainWindowView : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindowView(AppState &appState, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateSummary();

    AppState &m_appState;
    QLabel *m_summary;
};
