#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class GlobalShortcuts;
class QFrame;
class KitLabel;

// The two global shortcuts as key caps on one card under the caption "Shortcuts"; clicking
// the card opens a popup with a recorder control for each. The key caps are read when the
// footer is made and again each time the popup closes.
class ShortcutFooter : public QWidget
{
    Q_OBJECT

public:
    // Makes the control that records the named shortcut (the settings panel's recorder).
    using RecorderFactory = std::function<QWidget *(const QString &shortcutName, QWidget *parent)>;

    explicit ShortcutFooter(GlobalShortcuts *shortcuts, QWidget *parent = nullptr);

    void setRecorderFactory(RecorderFactory factory);
    QString recordText() const { return m_recordText; }
    QString dictateText() const { return m_dictateText; }
    void refreshShortcutTexts();
    void showEditor();
    QFrame *editor() const;

private:
    QWidget *buildCard();
    QWidget *buildRow(const QString &symbol, const QString &colorHex, KitLabel *&capLabel);
    void buildEditor();

    GlobalShortcuts *m_shortcuts;
    RecorderFactory m_recorderFactory;
    QString m_recordText;
    QString m_dictateText;
    KitLabel *m_recordCap = nullptr;
    KitLabel *m_dictateCap = nullptr;
    QWidget *m_card = nullptr;
    QPointer<QFrame> m_editor;
};
