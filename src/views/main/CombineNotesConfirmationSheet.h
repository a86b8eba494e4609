#pragma once

#include "model/Note.h"

#include <QDialog>
#include <QList>

class KitLabel;
class PaintedButton;
class QLineEdit;

// The sheet shown before selected notes are merged: the editable title, the totals (notes,
// recordings, screenshots, time), one row per note, and Cancel / Create. It performs nothing
// itself; the notes column acts on its two signals.
class CombineNotesConfirmationSheet : public QDialog
{
    Q_OBJECT

public:
    struct Totals
    {
        int notes = 0;
        int recordings = 0;
        int screenshots = 0;
        qint64 seconds = 0;
    };

    CombineNotesConfirmationSheet(const QList<Note> &notes, const QString &title, QWidget *parent = nullptr);

    static Totals totalsOf(const QList<Note> &notes);
    // The title a row shows: the note's title, else the start of its stripped clean text, else
    // of its raw text, as much as the row's one line can show.
    static QString rowTitle(const Note &note);
    // The date, a middle dot and the duration.
    static QString rowDetails(const Note &note);

    QString title() const;
    void setCombining(bool combining);
    bool isCombining() const { return m_combining; }
    // Why the last try made no note, said above the buttons; empty says nothing.
    void setFailure(const QString &message);
    QString failure() const;

Q_SIGNALS:
    void titleEdited(const QString &title);
    void cancelRequested();
    void confirmRequested();

protected:
    void reject() override;

private:
    QWidget *buildHeader(int count);
    QWidget *buildTitleField(const QString &title);
    QWidget *buildTotals(const Totals &totals);
    QWidget *buildSourceList(const QList<Note> &notes);
    QWidget *buildButtons();
    void fitHeight();

    QLineEdit *m_titleField = nullptr;
    KitLabel *m_failure = nullptr;
    PaintedButton *m_confirmButton = nullptr;
    bool m_combining = false;
};
