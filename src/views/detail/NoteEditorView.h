#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextEdit>

#include "views/detail/ImageSource.h"

#include <optional>

class MarkdownFormatProxy;

// The rich-text editor of the note's edit mode: shows the note with its formatting and keeps
// its plain text and its RTF in step with every change. Return continues a bulleted or
// numbered list and ends it on an empty item; Backspace on an empty item removes its marker.
// Pictures pasted or dropped are not taken into the text: they are handed on as imagesOffered.
class NoteEditorView : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int bodyPixelSize = 17;
    static constexpr int headingPixelSize = 22;
    static constexpr int textInset = 24;

    explicit NoteEditorView(QWidget *parent = nullptr);

    // Loads the RTF when there is any and it reads, else the plain text. Starts a fresh undo
    // history and counts as unedited.
    void load(const QString &text, const std::optional<QByteArray> &formattedData);
    // Installs this editor's commands into the proxy, replacing what it held. The commands
    // do nothing once the editor is gone.
    void installCommands(MarkdownFormatProxy &proxy);

    QString text() const { return m_text; }
    std::optional<QByteArray> formattedData() const { return m_formattedData; }
    // Whether the text or its formatting changed since load.
    bool isEdited() const { return m_edited; }

    // The commands, also reachable through the proxy.
    void wrapSelection(const QString &prefix, const QString &suffix);
    void toggleBold();
    void toggleItalic();
    void applyHeading();
    void applyBulletList();
    void applyNumberedList();

Q_SIGNALS:
    // After every change of the text or its formatting, with both forms of the whole text.
    void contentEdited(const QString &text, const std::optional<QByteArray> &formattedData);
    void imagesOffered(const QList<ImageSource> &sources);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    struct Line
    {
        QString text; // without its line break
        int start = 0;
        int end = 0; // after its line break when it has one
    };

    enum class Trait { bold, italic };

    QFont bodyFont() const;
    Line currentLine() const;
    bool continueList();
    bool removeListPrefix();
    void replaceRange(int start, int end, const QString &text);
    void toggleTrait(Trait trait);
    void applyListPrefix(bool numbered);
    void publishChanges();

    QString m_text;
    std::optional<QByteArray> m_formattedData;
    bool m_edited = false;
    bool m_loading = false;
};
