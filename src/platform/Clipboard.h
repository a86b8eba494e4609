#pragma once

#include <QString>

#include <memory>
#include <optional>

class QImage;
class QMimeData;

// The desktop clipboard (the one Ctrl+C and Ctrl+V use).
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    virtual std::optional<QString> text() = 0;
    virtual void setText(const QString &text) = 0;
    // Replaces everything on the clipboard with the image.
    virtual void setImage(const QImage &image) = 0;
    // A copy of every format on the clipboard; null when the clipboard is empty.
    virtual std::unique_ptr<QMimeData> snapshot() = 0;
    virtual void restore(std::unique_ptr<QMimeData> data) = 0;

    // The PRIMARY selection (what a middle click or Shift+Insert pastes on X11), as text; none
    // when it is empty or the desktop has no such selection.
    virtual std::optional<QString> selectionText() = 0;
    // None empties it.
    virtual void setSelectionText(const std::optional<QString> &text) = 0;
};
