/*
 * An in-memory clipboard built on one QMimeData. Each writing call clears every format first, so
 * text, an image or a restored snapshot replaces what was there rather than mixing with it. The
 * PRIMARY selection is a separate public optional that none of these calls touch.
 */
#pragma once

#include "platform/Clipboard.h"

#include <QImage>
#include <QMimeData>

// A clipboard in memory, holding any formats.
class FakeClipboard : public Clipboard
{
public:
    std::optional<QString> text() override
    {
        if (!m_data.hasText())
            return std::nullopt;
        return m_data.text();
    }
    void setText(const QString &text) override
    {
        clear();
        m_data.setText(text);
    }
    void setImage(const QImage &image) override
    {
        clear();
        m_data.setImageData(image);
    }
    std::unique_ptr<QMimeData> snapshot() override
    {
        // An empty clipboard snapshots as null, and restoring null leaves the clipboard empty
        // again.
        if (m_data.formats().isEmpty())
            return nullptr;
        auto copy = std::make_unique<QMimeData>();
        // Copies format by format into a new object, so the snapshot keeps its contents through
        // later writes.
        for (const QString &format : m_data.formats())
            copy->setData(format, m_data.data(format));
        return copy;
    }
    void restore(std::unique_ptr<QMimeData> data) override
    {
        clear();
        if (data) {
            for (const QString &format : data->formats())
                m_data.setData(format, data->data(format));
        }
    }

    std::optional<QString> selectionText() override { return selection; }
    void setSelectionText(const std::optional<QString> &text) override { selection = text; }

    void clear()
    {
        // formats() returns its list by value, so removing formats inside the loop does not
        // disturb the iteration.
        for (const QString &format : m_data.formats())
            m_data.removeFormat(format);
    }
    QMimeData &data() { return m_data; }
    // The PRIMARY selection.
    std::optional<QString> selection;

private:
    QMimeData m_data;
};
