#pragma once

#include "model/CaptureContext.h"

#include <QWidget>

// The small capsule with the kind and name of the application a capture came from.
class ContextChip : public QWidget
{
    Q_OBJECT

public:
    ContextChip(CaptureContext context, const QString &appName, QWidget *parent = nullptr);

    // The symbol shown for a context; empty for general.
    static QString symbolFor(CaptureContext context);
    QString appName() const { return m_appName; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CaptureContext m_context;
    QString m_appName;
};
