#pragma once

#include "model/Note.h"
#include "model/RecordingState.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppState;
class MenuBarMenuView;
class QSystemTrayIcon;
class QWidget;

// The application's tray item: its icon shows whether a recording runs, its tooltip whether
// the notes stay on this computer; a click opens or closes the 280 × 380 popup with the
// common actions. Made once, when the window first appears, and kept for the process.
class MenuBarController : public QObject
{
    Q_OBJECT
public:
    explicit MenuBarController(AppState &appState, QObject *parent = nullptr);
    ~MenuBarController() override;

    QSystemTrayIcon *statusItem() const { return m_statusItem.get(); }
    QWidget *popover() const { return m_popover.get(); }
    MenuBarMenuView *menuView() const { return m_menuView; }

    // Opens the popup under the icon, or closes it when open.
    void togglePopover();

    // The recording icon is the recorder's live mark where the recorder provides a picture of
    // it; without one a red record symbol stands in.
    void setRecordingIconRenderer(std::function<QIcon()> renderer);

    static QString tooltip(const QList<Note> &notes, bool localOnly);
    static QIcon idleIcon();
    QIcon recordingIcon() const;

private:
    void bind();
    void updateTooltip();
    void updateIcon(const RecordingState &state);
    QPoint popupPosition() const;

    AppState &m_appState;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QWidget> m_popover;
    MenuBarMenuView *m_menuView = nullptr;
    std::function<QIcon()> m_recordingIconRenderer;
};
