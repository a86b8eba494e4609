#pragma once

#include <QWidget>

#include <functional>

class KitLabel;
class PaintedButton;
class Settings;

// A strip across the window that says what went wrong and what the user can do (the notes
// that could not be read, the settings file that was set aside), so nothing a user must know
// stays on the terminal. Dismissing it hides that text; a different problem shows again, and
// so does the same one once it has been over. Takes no space when hidden.
class ProblemStrip : public QWidget
{
    Q_OBJECT

public:
    // problem: what to say now, empty when all is well; asked again at each refresh().
    explicit ProblemStrip(std::function<QString()> problem, QWidget *parent = nullptr);
    // The strip of Settings::trouble(), what became of the settings file. A dismissal is
    // remembered by the settings, so the window's next root (the main window after the
    // onboarding) does not say it again.
    static ProblemStrip *settingsTrouble(Settings &settings, QWidget *parent = nullptr);

    QString text() const;
    void dismiss();
    // The problem may have changed.
    void refresh();

Q_SIGNALS:
    // The user dismissed the text shown, which the source may remember for other strips.
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QString()> m_problem;
    KitLabel *m_label;
    PaintedButton *m_dismiss;
    QString m_dismissed;
};
