#pragma once

#include "model/Note.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppState;
class QLabel;

// One action row of the tray popup: an icon, a title, an optional hint at the right.
class MenuRow : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MenuRow(QWidget *parent = nullptr);

    // symbol: the name of the icon in the symbol table; colour invalid = the primary text colour.
    void setRow(const QString &symbol, const QString &title, const QColor &color,
                const std::optional<QString> &hint);
    QString title() const { return m_title; }
    std::optional<QString> hint() const { return m_hint; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_title;
    QColor m_color;
    std::optional<QString> m_hint;
};

// The content of the tray popup: a header with the state, the recording rows, the auto-paste
// row while synthetic input is not available, the last capture with its copy row, and the
// open and quit rows. Redrawn on every change notice of the coordinator.
class MenuBarMenuView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int popupWidth = 280;
    static constexpr int popupHeight = 380;
    static constexpr int copiedResetMs = 1500;

    explicit MenuBarMenuView(AppState &appState, QWidget *parent = nullptr);

    // The hint of a named shortcut (its current binding), none when it has none.
    std::optional<QString> shortcutLabel(const QString &name) const;
    QString statusText() const;

    MenuRow *recordRow() const { return m_recordRow; }
    MenuRow *quickRow() const { return m_quickRow; }
    MenuRow *autoPasteRow() const { return m_autoPasteRow; }
    MenuRow *copyRow() const { return m_copyRow; }
    MenuRow *openRow() const { return m_openRow; }
    MenuRow *quitRow() const { return m_quitRow; }
    bool lastCaptureShown() const;
    QString lastCaptureText() const;
    QLabel *lastCaptureLabel() const { return m_lastCaptureText; }

    // The lines the last capture shows of a note: at most two, the last one elided.
    static QString lastCapturePreview(const Note &note);

    void toggleRecording(bool quickDictation);
    void copyLastTranscription(const Note &note);
    void refresh();

Q_SIGNALS:
    void quitRequested();
    // A row acted: the popup closes.
    void rowActivated();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeDivider();
    void updateStatusLine();
    void refreshLastCapture();

    AppState &m_appState;
    bool m_copiedLast = false;
    QLabel *m_status = nullptr;
    MenuRow *m_recordRow = nullptr;
    MenuRow *m_quickRow = nullptr;
    QWidget *m_autoPasteDivider = nullptr;
    MenuRow *m_autoPasteRow = nullptr;
    QWidget *m_lastCapture = nullptr;
    QLabel *m_sectionHeader = nullptr;
    QLabel *m_lastCaptureText = nullptr;
    MenuRow *m_copyRow = nullptr;
    MenuRow *m_openRow = nullptr;
    MenuRow *m_quitRow = nullptr;
    QTimer m_clockTimer;
};
