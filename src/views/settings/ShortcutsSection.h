/*
 * Declares the Shortcuts settings section, the shortcut names its rows bind to, and accessors that
 * give the holder the recorder for a name and the right-Super toggle.
 */
#pragma once

#include <QWidget>

class GlobalShortcuts;
class ShortcutRecorder;
class ToggleRow;
class UserProfile;

// "Shortcuts": a recorder row for each global shortcut, the right-Super toggle and a hint.
class ShortcutsSection : public QWidget
{
    Q_OBJECT

public:
    // The shortcut names the two rows register with the shortcuts facility; recorder() is looked
    // up by these.
    static inline const QString startRecordingName = QStringLiteral("startRecording");
    static inline const QString quickDictationName = QStringLiteral("quickDictation");

    ShortcutsSection(GlobalShortcuts &shortcuts, UserProfile &profile, QWidget *parent = nullptr);

    ShortcutRecorder *recorder(const QString &shortcutName) const;
    ToggleRow *rightSuperRow() const { return m_rightSuperRow; }

private:
    QWidget *recorderRow(GlobalShortcuts &shortcuts, const QString &symbol, const class ColorPair &tint,
                         const QString &title, const QString &shortcutName);

    // Filled by recorderRow in row order; the widgets are owned by their cards.
    QList<ShortcutRecorder *> m_recorders;
    // Created in the constructor, so never null once construction ends.
    ToggleRow *m_rightSuperRow;
};
