#pragma once

#include "WaitUntil.h"

#include <QProcess>
#include <QStringList>
#include <QTest>

#include <functional>

// Helpers of the desktop tests: the test window of another process and the XTEST key sender
// (their paths come from the build, see x11.cmake).
namespace testdesktop {

inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return waitUntil(condition, timeoutMs);
}

// Runs a program and waits for it to end; true on exit code 0.
inline bool run(const QString &program, const QStringList &arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline bool xtestKeys(const QStringList &actions)
{
    return run(QStringLiteral(VELLICOT_XTEST_KEY), actions);
}

inline bool xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

class TestWindow
{
public:
    ~TestWindow() { stop(); }

    bool start(const QString &windowClass, const QString &title, const QStringList &extra = {})
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QStringLiteral(VELLICOT_TEST_WINDOW),
            QStringList{QStringLiteral("--class"), windowClass, QStringLiteral("--title"), title} + extra);
        if (!m_process.waitForStarted(5000))
            return false;
        if (!waitFor([this] { return !lastLine(QStringLiteral("window ")).isNull(); }, 10000))
            return false;
        m_windowId = lastLine(QStringLiteral("window ")).toULongLong();
        return m_windowId != 0;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        send(QStringLiteral("quit"));
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    void send(const QString &command) { m_process.write((command + QLatin1Char('\n')).toUtf8()); }

    // Sends a command and waits for the helper's answer line starting with answerPrefix.
    QString ask(const QString &command, const QString &answerPrefix, int timeoutMs = 5000)
    {
        const qsizetype before = m_lines.size();
        send(command);
        QString answer;
        waitFor(
            [&] {
                for (qsizetype i = before; i < m_lines.size(); ++i) {
                    if (m_lines[i].startsWith(answerPrefix)) {
                        answer = m_lines[i];
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return answer;
    }

    // Asks for the helper's view of the clipboard until it reads as expected (a Qt program
    // learns of a new clipboard owner by an event that may come after our question) and
    // returns the last answer.
    std::string clipboardReport(const QString &expected)
    {
        QString answer;
        waitFor([&] {
            answer = ask(QStringLiteral("report-clipboard"), QStringLiteral("clipboard"));
            return answer == expected;
        });
        return answer.toStdString();
    }

    // The rest of the last line that began with prefix; null when there was none.
    QString lastLine(const QString &prefix) const
    {
        for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it) {
            if (it->startsWith(prefix))
                return it->mid(prefix.size());
        }
        return {};
    }

    QString fieldText() const
    {
        const QString text = lastLine(QStringLiteral("text "));
        return text.isNull() ? QString() : text;
    }

    quint64 windowId() const { return m_windowId; }
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
    QStringList m_lines;
    quint64 m_windowId = 0;
};

} // namespace testdesktop
