#pragma once

#include "platform/KeyBinding.h"
#include "views/common/KeyboardFocusMark.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class GlobalShortcuts;

// The control that shows the key combination kept for one named global shortcut and records
// a new one: click it (or press Space/Return on it), then press the combination. While it
// listens every global shortcut is suspended, so the keys reach the focused control instead
// of starting a recording. Escape cancels; Backspace brings back the
// shortcut's default. A combination another shortcut holds is refused and listening goes on.
class ShortcutRecorder : public QWidget
{
    Q_OBJECT

public:
    // The colours the owner draws it in; the settings panel and onboarding each pass theirs.
    struct Look
    {
        QColor text = QColor(0x1f, 0x25, 0x2c);
        QColor placeholder = QColor(0x9b, 0x8f, 0x80);
        QColor fill = QColor(0xfb, 0xfa, 0xf7);
        QColor outline = QColor(0xd9, 0xc8, 0xae);
        QColor accent = QColor(0xff, 0x8c, 0x00); // outline and text while listening
        QColor warning = QColor(0xe1, 0x5f, 0x32);
    };

    // shortcuts is not owned and must outlive the control; the name must be registered.
    ShortcutRecorder(GlobalShortcuts &shortcuts, const QString &shortcutName, QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    QString shortcutName() const { return m_name; }
    // Shown when the shortcut has no binding; "Not set" unless the owner says otherwise, the
    // word the sidebar uses for such a shortcut.
    void setPlaceholderText(const QString &text);
    void setLook(const Look &look);

    bool isRecording() const { return m_recording; }
    void startRecording();
    void cancelRecording();

    // What the control shows now: the binding, the keys held while listening, or a refusal.
    QString displayText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The facility now keeps this binding for the name.
    void bindingChanged(const KeyBinding &binding);
    void recordingChanged(bool recording);
    // A pressed combination was not taken; the text says why and listening goes on.
    void refused(const QString &reason);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void finishRecording();
    void handleRecordedKey(int key, Qt::KeyboardModifiers modifiers);
    void refuse(const QString &reason);
    void showHeldModifiers(Qt::KeyboardModifiers modifiers);
    void updateToolTip();

    QPointer<GlobalShortcuts> m_shortcuts;
    QString m_name;
    QString m_placeholder = QStringLiteral("Not set");
    QString m_heldText;
    QString m_refusal;
    Look m_look;
    bool m_recording = false;
    KeyboardFocusMark m_focusMark{this};
};
