#pragma once

#include <QWidget>

class KitLabel;
class NoteStore;
class PaintedButton;

// A strip under the toolbar that says what went wrong reading the notes (the store's
// loadProblem, naming the file), so an empty or short list is never taken for the truth.
// Dismissing it hides that text; a different problem shows again. Takes no space when hidden.
class LoadProblemStrip : public QWidget
{
    Q_OBJECT

public:
    explicit LoadProblemStrip(NoteStore &store, QWidget *parent = nullptr);

    QString text() const;
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    NoteStore &m_store;
    KitLabel *m_label;
    PaintedButton *m_dismiss;
    QString m_dismissed;
};
