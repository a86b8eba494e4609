#pragma once

#include "platform/Clipboard.h"

// The application's QClipboard (the CLIPBOARD selection on X11).
class QtClipboard : public Clipboard
{
public:
    std::optional<QString> text() override;
    void setText(const QString &text) override;
    void setImage(const QImage &image) override;
    std::unique_ptr<QMimeData> snapshot() override;
    void restore(std::unique_ptr<QMimeData> data) override;
    std::optional<QString> selectionText() override;
    void setSelectionText(const std::optional<QString> &text) override;
};
