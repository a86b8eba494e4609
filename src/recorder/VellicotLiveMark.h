#pragma once

#include "recorder/LiveMarkGeometry.h"

#include <QIcon>
#include <QWidget>

class QPainter;
class QTimer;
class QVariantAnimation;

// The animated status mark: a rounded square with two eyes and a glyph (level bars, dots, a
// check mark or a bar) coloured and shaped by the capture state.
class VellicotLiveMark : public QWidget
{
    Q_OBJECT

public:
    VellicotLiveMark(qreal size, MarkState state, float audioLevel = 0, QWidget *parent = nullptr);

    // Draws a mark into rect (a square) without a widget, e.g. for a status icon.
    static void paintMark(QPainter &painter, const QRectF &rect, MarkState state, float audioLevel,
                          qreal blinkScale = 1.0, int dotPhase = 0);
    // The mark as an icon of side `size` points, sharp at 1x and 2x (the tray's recording icon).
    static QIcon icon(MarkState state, qreal size, float audioLevel = 0);

    qreal markSize() const { return m_size; }
    MarkState state() const { return m_state; }
    float audioLevel() const { return m_audioLevel; }
    qreal blinkScale() const { return m_blinkScale; }
    int dotPhase() const { return m_dotPhase; }
    // Whether the blink and the moving dots were started (only for a mark shown transcribing).
    bool animationsRunning() const { return m_animationsStarted; }

    void setState(MarkState state);
    void setAudioLevel(float level);
    // One tick of the dot timer.
    void advanceDots();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startAnimations();

    qreal m_size;
    MarkState m_state;
    float m_audioLevel;
    float m_shownBarLevel;
    qreal m_blinkScale = 1.0;
    int m_dotPhase = 0;
    int m_previousDotPhase = 0;
    qreal m_dotProgress = 1.0;
    bool m_shownOnce = false;
    bool m_animationsStarted = false;
    QTimer *m_dotTimer = nullptr;
    QVariantAnimation *m_blink = nullptr;
};
