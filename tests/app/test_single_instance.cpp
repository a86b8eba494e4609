/*
 * Checks what a later start does when another process already holds the session-bus name. A helper
 * process holds the name in copy or squatter mode and can be frozen with SIGSTOP. The test then
 * expects claim() to return the table's role, and either checks the message naming the holder or
 * waits for the helper to print "activated". Each name includes this test's pid and the mode, so
 * concurrent runs do not meet each other's holders.
 */
#include "Sanitizers.h"

#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QScopeGuard>

#include <csignal>

namespace {

struct HolderRow
{
    const char *name;
    const char *mode;
    bool stopped;
    SingleInstance::Role expected;
};

void PrintTo(const HolderRow &row, std::ostream *os)
{
    *os << row.name;
}

// Reads the output line by line until one matches after trimming. Each wait for output is bounded
// by timeLimit(10000), and false comes back once no more output arrives within that time.
bool waitForLine(QProcess &process, const QByteArray &line)
{
    while (process.waitForReadyRead(testsupport::timeLimit(10000))) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == line)
                return true;
        }
    }
    return false;
}

} // namespace

class SingleInstanceHolder : public ::testing::TestWithParam<HolderRow>
{
};

// A later start finds the name held: a live copy is asked to show itself; a stopped copy or
// a program squatting the name is named, so the start never ends without a word.
TEST_P(SingleInstanceHolder, LaterStartMeetsTheHolder)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the session bus of scripts/test-session";
    const HolderRow &row = GetParam();
    const QString name = SingleInstance::defaultServiceName +
        QStringLiteral(".test_%1_%2")
            .arg(QCoreApplication::applicationPid())
            .arg(QString::fromLatin1(row.mode));
    QProcess holder;
    holder.start(QStringLiteral(VELLICOT_BUS_NAME_HOLDER), {name, QString::fromLatin1(row.mode)});
    // The guard runs on every way out, including a failed ASSERT. It resumes a stopped holder
    // before killing it and waiting for it to finish.
    const auto end = qScopeGuard([&] {
        ::kill(pid_t(holder.processId()), SIGCONT);
        holder.kill();
        holder.waitForFinished();
    });
    ASSERT_TRUE(waitForLine(holder, "ready"));
    // The pid is read before the holder is stopped, because the unresponsive message is expected
    // to name it.
    const QString pid = QString::number(holder.processId());
    if (row.stopped) {
        ASSERT_EQ(::kill(pid_t(holder.processId()), SIGSTOP), 0);
    }

    SingleInstance later(name);
    EXPECT_EQ(later.claim(), row.expected);
    if (row.expected == SingleInstance::Role::unresponsive) {
        const QString message = later.unresponsiveMessage();
        EXPECT_TRUE(message.contains(QStringLiteral("process %1 (bus_name_holder)").arg(pid)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Then start Vellicot again."))) << message.toStdString();
    } else {
        EXPECT_TRUE(waitForLine(holder, "activated"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, SingleInstanceHolder,
    ::testing::Values(HolderRow{"live_copy", "copy", false, SingleInstance::Role::secondary},
                      HolderRow{"stopped_copy", "copy", true, SingleInstance::Role::unresponsive},
                      HolderRow{"squatter", "squatter", false, SingleInstance::Role::unresponsive}),
    [](const auto &info) { return std::string(info.param.name); });
