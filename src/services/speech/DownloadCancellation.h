#pragma once

#include <QObject>

// Lets the owner of a download stop it; the transfer ends with an error and leaves no model file.
class DownloadCancellation : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isCancelled() const { return m_cancelled; }
    void cancel();

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};
