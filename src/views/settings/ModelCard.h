#pragma once

#include "model/TranscriberModelSize.h"
#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>
#include <QTimer>

// One speech model size in the transcription section: a check mark when it is the chosen
// size, its name and caption, and its download size or a spinner while it loads.
class ModelCard : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ModelCard(TranscriberModelSize size, QWidget *parent = nullptr);

    static QString nameOf(TranscriberModelSize size);
    static QString captionOf(TranscriberModelSize size);
    static QString sizeTextOf(TranscriberModelSize size);

    TranscriberModelSize size() const { return m_size; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintMark(QPainter &painter, const QRectF &area);
    void paintSpinner(QPainter &painter, const QRectF &area);

    TranscriberModelSize m_size;
    bool m_selected = false;
    bool m_loading = false;
    int m_spinnerStep = 0;
    QTimer m_spinnerTimer;
    KeyboardFocusMark m_focusMark{this};
};
