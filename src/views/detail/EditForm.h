#pragma once

#include "services/capture/ScreenshotMode.h"
#include "views/detail/ImageSource.h"

#include <QWidget>

class KitLabel;
class MarkdownFormatProxy;
class NoteEditorView;
class OverflowRow;
class QMenu;
class QLineEdit;

// The body of the pane's edit mode, top to bottom: the formatting toolbar (undo, redo, bold,
// italic, heading, lists, "Add Screenshot" and the word count), the title field and the note
// editor. Pictures pasted or dropped onto the editor come out as imagesOffered.
class EditForm : public QWidget
{
    Q_OBJECT

public:
    EditForm(MarkdownFormatProxy &proxy, QWidget *parent = nullptr);

    // A new edit: the title and the text (its RTF when it has any); the undo history starts empty.
    void load(const QString &title, const QString &text, const std::optional<QByteArray> &formatted);

    QString title() const;
    NoteEditorView *editor() const { return m_editor; }
    QLineEdit *titleField() const { return m_title; }
    QString wordCountText() const;
    // The toolbar's items, those left out for want of room offered in its "»" menu.
    OverflowRow *toolbar() const { return m_tools; }
    // Puts a widget across the form's foot, under the editor, which ends above it.
    void addFoot(QWidget *foot);

Q_SIGNALS:
    void titleEdited(const QString &title);
    void contentEdited(const QString &text, const std::optional<QByteArray> &formattedData);
    void screenshotRequested(ScreenshotMode mode);
    void imagesOffered(const QList<ImageSource> &sources);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildTitleField();
    void updateWordCount(const QString &text);
    void addScreenshotChoices(QMenu &menu);

    MarkdownFormatProxy &m_proxy;
    NoteEditorView *m_editor = nullptr;
    QLineEdit *m_title = nullptr;
    OverflowRow *m_tools = nullptr;
    KitLabel *m_wordCount = nullptr;
};
