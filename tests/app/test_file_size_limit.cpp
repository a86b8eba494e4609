#include "storage/StorageFixture.h"

#include "app/ProcessSignals.h"
#include "storage/NoteStore.h"

#include <sys/resource.h>

namespace {

// Lowers the file-size limit for as long as it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit lowered{bytes, m_previous.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_previous); }
    bool isSet() const { return m_set; }

private:
    rlimit m_previous{};
    bool m_set = false;
};

} // namespace

// A save past the file-size limit used to end the process with SIGXFSZ (exit 153), and the
// edit with it; now the write fails, the save names a full disk and the notes stay as they were.
TEST_F(StorageFixture, SavePastTheFileSizeLimitReportsAFullDisk)
{
    ProcessSignals::install();
    auto database = openDatabase();
    NoteStore store(database);
    await(store.saveNote(makeNote(QStringLiteral("first"), 100)));
    const qint64 size = QFileInfo(databasePath()).size();

    std::optional<DatabaseError> failure;
    {
        FileSizeLimit limit{rlim_t(size)};
        ASSERT_TRUE(limit.isSet());
        failure = failureOf(store.saveNote(makeNote(QString(200000, QLatin1Char('x')), 200)));
    }
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message().contains(QLatin1String("disk is full"))) << failure->what();
    EXPECT_TRUE(failure->message().contains(databasePath())) << failure->what();
    ASSERT_EQ(store.notes().size(), 1);

    // Once there is room again the same save goes through.
    await(store.saveNote(makeNote(QStringLiteral("second"), 300)));
    EXPECT_EQ(store.notes().size(), 2);
}
