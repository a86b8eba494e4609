#include "model/Settings.h"
#include "model/Template.h"
#include "model/UserProfile.h"

#include "FileIdentity.h"
#include "TestPrinters.h"
#include "WaitUntil.h"
#include "WithoutWaiting.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

class UserProfileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("settings.json")); }

    // Writes values through one Settings object, then reads them back through a fresh one,
    // as the next launch would.
    std::unique_ptr<Settings> relaunch(const QVariantMap &stored = {})
    {
        {
            Settings writer(path());
            for (auto it = stored.begin(); it != stored.end(); ++it)
                writer.setValue(it.key(), it.value());
            writer.sync();
        }
        return std::make_unique<Settings>(path());
    }

    QTemporaryDir m_dir;
};

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The settings of the JSON object given, with a value long enough to take the file past the
// largest one read (16 MiB): valid settings, which only their size keeps from being read.
QByteArray tooLargeSettings(const QByteArray &settings)
{
    return settings.trimmed().chopped(1) + R"(, "vellicot.padding": {"string": ")" +
        QByteArray(17 * 1024 * 1024, 'x') + "\"}}";
}

} // namespace

TEST_F(UserProfileTest, DefaultsWriteOnlyTheDefaultTemplate)
{
    auto settings = relaunch();
    UserProfile profile(*settings);
    EXPECT_EQ(profile.name(), QString());
    EXPECT_EQ(profile.useCase(), UserProfile::UseCase::mixed);
    EXPECT_TRUE(profile.autoPaste());
    EXPECT_TRUE(profile.cleanupEnabled());
    EXPECT_TRUE(profile.localOnly());
    EXPECT_EQ(profile.transcriptionLanguage(), QStringLiteral("auto"));
    EXPECT_FALSE(profile.translateToEnglish());
    EXPECT_EQ(profile.savedConfirmationDuration(), 6.0);
    EXPECT_EQ(profile.errorDisplayDuration(), 4.0);
    EXPECT_EQ(profile.cleanupStyle(), CleanupStyle::clean);
    EXPECT_EQ(profile.defaultTemplateID(), Template::genericCleanID());
    EXPECT_TRUE(profile.customCategories().isEmpty());
    EXPECT_TRUE(profile.soundFeedbackEnabled());
    EXPECT_EQ(profile.transcriptionModel(),
              UserProfile::isArmMachine() ? TranscriberModelSize::medium : TranscriberModelSize::small);
    EXPECT_EQ(profile.pillPositionMode(), PillPositionMode::free);
    EXPECT_FALSE(profile.rightCommandShortcutEnabled());
    EXPECT_EQ(profile.maxRecordingMinutes(), 30);

    settings->sync();
    Settings reread(path());
    EXPECT_EQ(reread.value(UserProfile::defaultTemplateIDKey), uuidText(Template::genericCleanID()));
    int stored = 0;
    for (const QString &key : {UserProfile::nameKey, UserProfile::autoPasteKey, UserProfile::cleanupStyleKey,
                               UserProfile::transcriptionModelKey, UserProfile::pillPositionModeKey,
                               UserProfile::maxRecordingMinutesKey, UserProfile::customCategoriesKey})
        stored += reread.contains(key);
    EXPECT_EQ(stored, 0);
}

TEST_F(UserProfileTest, StoredValuesComeBackWithTheirTypes)
{
    {
        auto settings = relaunch();
        UserProfile profile(*settings);
        profile.setAutoPaste(false);
        profile.setSavedConfirmationDuration(2.5);
        profile.setMaxRecordingMinutes(12);
        profile.setName(QStringLiteral("Ada"));
        profile.setTranscriptionModel(TranscriberModelSize::large);
        profile.setCustomCategories({{QUuid::createUuid(), QStringLiteral("Work/Home"),
                                      QStringLiteral("house"), QStringLiteral("aabbcc")}});
        profile.setUseCase(UserProfile::UseCase::tasks);
        settings->sync();
    }
    Settings settings(path());
    EXPECT_EQ(settings.value(UserProfile::autoPasteKey).typeId(), QMetaType::Bool);
    EXPECT_EQ(settings.value(UserProfile::savedConfirmationDurationKey).typeId(), QMetaType::Double);
    EXPECT_EQ(settings.value(UserProfile::maxRecordingMinutesKey).typeId(), QMetaType::Int);
    EXPECT_EQ(settings.value(UserProfile::nameKey).typeId(), QMetaType::QString);
    EXPECT_EQ(settings.value(UserProfile::customCategoriesKey).typeId(), QMetaType::QByteArray);
    EXPECT_FALSE(settings.contains(UserProfile::useCaseKey));

    UserProfile profile(settings);
    EXPECT_FALSE(profile.autoPaste());
    EXPECT_EQ(profile.savedConfirmationDuration(), 2.5);
    EXPECT_EQ(profile.maxRecordingMinutes(), 12);
    EXPECT_EQ(profile.name(), QStringLiteral("Ada"));
    EXPECT_EQ(profile.transcriptionModel(), TranscriberModelSize::large);
    ASSERT_EQ(profile.customCategories().size(), 1);
    EXPECT_EQ(profile.customCategories()[0].name, QStringLiteral("Work/Home"));
    EXPECT_EQ(profile.useCase(), UserProfile::UseCase::mixed);
}

TEST_F(UserProfileTest, WrongTypesFallBack)
{
    auto settings = relaunch({
        {UserProfile::autoPasteKey, QStringLiteral("no")},
        {UserProfile::translateToEnglishKey, QStringLiteral("yes")},
        {UserProfile::maxRecordingMinutesKey, QStringLiteral("ten")},
        {UserProfile::savedConfirmationDurationKey, QStringLiteral("long")},
        {UserProfile::transcriptionModelKey, QStringLiteral("openai_whisper-tiny")},
        {UserProfile::cleanupStyleKey, QStringLiteral("email")},
        {UserProfile::customCategoriesKey, QByteArray("not json")},
        {UserProfile::nameKey, 42},
    });
    UserProfile profile(*settings);
    EXPECT_TRUE(profile.autoPaste());
    EXPECT_FALSE(profile.translateToEnglish());
    EXPECT_EQ(profile.maxRecordingMinutes(), 30);
    EXPECT_EQ(profile.savedConfirmationDuration(), 6.0);
    EXPECT_EQ(profile.transcriptionModel(),
              UserProfile::isArmMachine() ? TranscriberModelSize::medium : TranscriberModelSize::small);
    EXPECT_EQ(profile.defaultTemplateID(), Template::emailReplyID());
    EXPECT_TRUE(profile.customCategories().isEmpty());
    EXPECT_EQ(profile.name(), QStringLiteral("42"));
    EXPECT_EQ(settings->value(UserProfile::customCategoriesKey), QByteArray("not json"))
        << "bad bytes stay until assigned";
}

// A stored number that does not fit the property's 32 bits is a wrong value, not a number to cut down.
TEST_F(UserProfileTest, MaximumRecordingMinutesOutsideTheRangeFallsBack)
{
    const struct
    {
        const char *name;
        QVariant stored;
        int minutes;
    } cases[] = {
        {"above the range", QVariant(qlonglong(4294967301LL)), 30},
        {"below the range", QVariant(qlonglong(-4294967296LL)), 30},
        {"largest", QVariant(qlonglong(std::numeric_limits<int>::max())), std::numeric_limits<int>::max()},
        {"negative, unchecked", QVariant(-5), -5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = relaunch({{UserProfile::maxRecordingMinutesKey, c.stored}});
        EXPECT_EQ(UserProfile(*settings).maxRecordingMinutes(), c.minutes);
    }
}

TEST_F(UserProfileTest, DefaultTemplateIdentifier)
{
    struct Case
    {
        const char *name;
        QVariant stored;
        QUuid expected;
        QVariant storedAfter;
    };
    const QString lower = Template::standupID().toString(QUuid::WithoutBraces).toLower();
    const Case cases[] = {
        {"lower case is kept unchanged", lower, Template::standupID(), lower},
        {"not a uuid is replaced", QStringLiteral("nonsense"), Template::genericCleanID(),
         uuidText(Template::genericCleanID())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = relaunch({{UserProfile::defaultTemplateIDKey, c.stored}});
        UserProfile profile(*settings);
        EXPECT_EQ(profile.defaultTemplateID(), c.expected);
        EXPECT_EQ(settings->value(UserProfile::defaultTemplateIDKey), c.storedAfter);
    }
    auto settings = relaunch();
    UserProfile profile(*settings);
    profile.setDefaultTemplateID(std::nullopt);
    EXPECT_FALSE(settings->contains(UserProfile::defaultTemplateIDKey));
}

TEST_F(UserProfileTest, EveryAssignmentPublishesAndStores)
{
    auto settings = relaunch();
    UserProfile profile(*settings);
    QSignalSpy published(&profile, &UserProfile::autoPasteChanged);
    QSignalSpy stored(settings.get(), &Settings::valueChanged);
    profile.setAutoPaste(true);
    profile.setAutoPaste(true);
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(stored.count(), 2);
    EXPECT_EQ(stored.at(0).at(0).toString(), UserProfile::autoPasteKey);
}

TEST_F(UserProfileTest, NotchScreenDefaultsToNotchLayout)
{
    auto settings = relaunch();
    EXPECT_EQ(UserProfile(*settings, 32).pillPositionMode(), PillPositionMode::notch);
    EXPECT_FALSE(settings->contains(UserProfile::pillPositionModeKey));
}

// The settings say what the user dictates and where; they are the user's alone.
TEST_F(UserProfileTest, SettingsFolderAndFileArePrivate)
{
    const mode_t previous = ::umask(022);
    const QString folder = m_dir.filePath(QStringLiteral("Vellicot"));
    {
        Settings settings(folder + QStringLiteral("/Vellicot.json"));
        settings.setValue(UserProfile::nameKey, QStringLiteral("Ada"));
        settings.sync();
    }
    ::umask(previous);
    const auto modeOf = [](const QString &path) {
        struct stat info
        {
        };
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    };
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/Vellicot.json")), 0600u);

    // Left open by an earlier build: closed as soon as the settings are opened.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(folder + QStringLiteral("/Vellicot.json")).constData(), 0644);
    Settings reopened(folder + QStringLiteral("/Vellicot.json"));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/Vellicot.json")), 0600u);
}

TEST_F(UserProfileTest, UnreadableSettingsFileIsKept)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ this is not json");
    file.close();
    Settings settings(path());
    UserProfile profile(settings);
    EXPECT_TRUE(profile.autoPaste());
    const QStringList copies = QDir(m_dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")});
    ASSERT_EQ(copies.size(), 1);
    QFile copy(m_dir.filePath(copies[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("{ this is not json"));
}

// Something put in the settings file's place is never read: a FIFO would hold the start for
// good, a huge file fill the memory. It is moved aside, whole, the settings start from their
// defaults, and the next write makes a settings file again.
TEST_F(UserProfileTest, SettingsFileThatIsNoFileIsMovedAsideAndDefaultsAreUsed)
{
    // Nothing of the settings can be had from a FIFO or a folder: the window says what to do
    // instead. A file too large to be read may hold them all: it is never to be deleted.
    const QString nothingToHave = QStringLiteral(
        "It was moved to %1 in the same folder, and your settings are now kept in a new file in its place: "
        "choose them again, and delete %1 once you no longer need it.");
    const struct
    {
        const char *name;
        std::function<bool(const QString &)> make;
        QString advice; // the end of what the window says; %1: the file moved aside
    } rows[] = {
        {"fifo", [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         nothingToHave},
        {"folder", [](const QString &at) { return QDir().mkdir(at); }, nothingToHave},
        {"settings larger than any settings file",
         [](const QString &at) {
             return write(at, tooLargeSettings(R"({"vellicot.userName": {"string": "Ada"}})"));
         },
         QStringLiteral(
             "It was moved to %1 in the same folder; to use it again, quit Vellicot, make it smaller "
             "and rename it Vellicot.json.")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Vellicot.json"));
        ASSERT_TRUE(row.make(file));
        QString told;
        const bool autoPaste = withoutWaiting(
            [&] {
                Settings settings(file);
                told = settings.trouble();
                const bool value = UserProfile(settings).autoPaste();
                settings.setValue(UserProfile::autoPasteKey, false);
                settings.sync();
                return value;
            },
            [&] { releaseFifo(file); });
        EXPECT_TRUE(autoPaste);
        EXPECT_TRUE(QFileInfo(file).isFile());
        EXPECT_FALSE(Settings(file).value(UserProfile::autoPasteKey).toBool());
        const QStringList aside =
            QDir(dir.path())
                .entryList({QStringLiteral("Vellicot.json.unreadable-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(told.endsWith(row.advice.arg(aside.first()))) << told.toStdString();
    }
}

namespace {

mode_t rightsOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// The warnings logged while it lives, which is how the settings tell what became of a file
// they could not read.
class LoggedWarnings
{
public:
    LoggedWarnings()
    {
        s_messages = &m_messages;
        m_previous = qInstallMessageHandler(&LoggedWarnings::keep);
    }
    ~LoggedWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_messages = nullptr;
    }
    LoggedWarnings(const LoggedWarnings &) = delete;
    LoggedWarnings &operator=(const LoggedWarnings &) = delete;

    // The last warning about the settings file (others, such as Qt's own, may come between).
    QString last() const
    {
        for (auto message = m_messages.crbegin(); message != m_messages.crend(); ++message) {
            if (message->startsWith(QStringLiteral("Settings file ")))
                return *message;
        }
        return {};
    }

    // The file set aside that the last warning names; empty when it names none.
    QString lastSetAside() const
    {
        static const QRegularExpression setAside(QStringLiteral("\\S+\\.unreadable-[0-9-]+"));
        return setAside.match(last()).captured();
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg && s_messages)
            s_messages->append(message);
    }

    static inline QStringList *s_messages = nullptr;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Enough of a file to tell which start's content it holds.
QByteArray headOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}

// The file rights of an ordinary user, so that a file can be one the user may not read or
// change. The superuser reads and writes every file: run as the superuser, this thread (and
// any it starts) takes another user's file rights while this lives, and the folders given
// become that user's, as the user's own folders are.
class AsAnOrdinaryUser
{
public:
    explicit AsAnOrdinaryUser(const QStringList &ownFolders)
    {
        if (::geteuid() != 0)
            return;
        const passwd *nobody = ::getpwnam("nobody");
        m_uid = nobody ? nobody->pw_uid : 65534;
        m_gid = nobody ? nobody->pw_gid : 65534;
        for (const QString &folder : ownFolders)
            m_ready = ::chown(QFile::encodeName(folder).constData(), m_uid, m_gid) == 0 && m_ready;
        become(m_uid, m_gid);
        m_switched = true;
    }
    ~AsAnOrdinaryUser()
    {
        if (m_switched)
            become(0, 0);
    }
    AsAnOrdinaryUser(const AsAnOrdinaryUser &) = delete;
    AsAnOrdinaryUser &operator=(const AsAnOrdinaryUser &) = delete;

    bool isReady() const { return m_ready; }

    // The user may neither read nor change the file: it has mode 000, or, as the superuser,
    // it becomes the superuser's own with mode 0600, as a start with sudo leaves it.
    bool takeRights(const QString &file) const
    {
        const QByteArray name = QFile::encodeName(file);
        if (!m_switched)
            return ::chmod(name.constData(), 0) == 0;
        become(0, 0);
        const bool taken = ::chown(name.constData(), 0, 0) == 0 && ::chmod(name.constData(), 0600) == 0;
        become(m_uid, m_gid);
        return taken;
    }

private:
    static void become(uid_t uid, gid_t gid)
    {
        ::setfsgid(gid);
        ::setfsuid(uid);
    }

    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_switched = false;
    bool m_ready = true;
};

} // namespace

// A settings file kept elsewhere behind a link (among the user's other configuration) is read
// through it, but what the link names keeps its rights: it may be anybody's file.
TEST_F(UserProfileTest, SettingsFileThatIsALinkKeepsTheRightsOfWhatItNames)
{
    const QString target = m_dir.filePath(QStringLiteral("dotfiles/Vellicot.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    {
        Settings stored(target);
        stored.setValue(UserProfile::nameKey, QStringLiteral("Ada"));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    const QString link = m_dir.filePath(QStringLiteral("Vellicot/Vellicot.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
    ASSERT_TRUE(QFile::link(target, link));

    {
        Settings settings(link);
        EXPECT_EQ(UserProfile(settings).name(), QStringLiteral("Ada"));
        settings.setValue(UserProfile::autoPasteKey, false);
        settings.sync();
    }
    EXPECT_EQ(rightsOf(target), 0644u);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(Settings(target).value(UserProfile::autoPasteKey).toBool());
    EXPECT_EQ(rightsOf(QFileInfo(link).absolutePath()), 0700u);
}

struct SetAsideCase
{
    const char *name;
    // What makes a settings file unreadable, holding the given content.
    std::function<bool(const QString &, const QByteArray &)> make;
    const char *becomes; // the start of what the warning says of the file
};

void PrintTo(const SetAsideCase &c, std::ostream *os)
{
    *os << c.name;
}

const SetAsideCase notJson{
    "notJson", [](const QString &at, const QByteArray &content) { return write(at, "{ " + content); },
    "could not be read"};
const SetAsideCase tooLarge{"tooLarge",
                            [](const QString &at, const QByteArray &content) {
                                QFile file(at);
                                return file.open(QIODevice::WriteOnly) &&
                                    file.write(content) == content.size() && file.resize(17 * 1024 * 1024);
                            },
                            "is larger than"};

class UnreadableSettingsFile : public ::testing::TestWithParam<SetAsideCase>
{
};

// Starts that find the settings file unreadable within one second each keep it under a name
// of their own, and each warning names the file that holds what that start found.
TEST_P(UnreadableSettingsFile, EachOneSetAsideWithinASecondKeepsANameOfItsOwn)
{
    const SetAsideCase &c = GetParam();
    constexpr int starts = 8;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vellicot.json"));
    // From the start of a second, so that the starts share it.
    for (const qint64 second = QDateTime::currentSecsSinceEpoch();
         QDateTime::currentSecsSinceEpoch() == second;)
        QThread::msleep(5);
    QSet<QString> named;
    for (int start = 0; start < starts; ++start) {
        // Each start stands for a new process. QSettings keeps a file it parsed for the rest of
        // the process and reads it again only when its size or time changed, and two files
        // written within a clock tick share their time: so each start's file has its own size.
        const QByteArray content = "start " + QByteArray::number(start) + QByteArray(start, '.');
        ASSERT_TRUE(c.make(file, content));
        LoggedWarnings warnings;
        Settings settings(file);
        EXPECT_TRUE(warnings.last().contains(QLatin1String(c.becomes))) << warnings.last().toStdString();
        const QString kept = warnings.lastSetAside();
        EXPECT_TRUE(headOf(kept).contains(content)) << warnings.last().toStdString();
        named.insert(kept);
        QFile::remove(file);
    }
    EXPECT_EQ(named.size(), starts);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Vellicot.json.unreadable-*")}).size(), starts);
}

INSTANTIATE_TEST_SUITE_P(Settings, UnreadableSettingsFile, ::testing::Values(notJson, tooLarge),
                         [](const ::testing::TestParamInfo<SetAsideCase> &info) {
                             return std::string(info.param.name);
                         });

class UnreadableSettingsFileBehindALink : public ::testing::TestWithParam<SetAsideCase>
{
};

// A link is how a user keeps the settings among their other configuration, or it names a file
// that holds no settings at all (a note of the user's, another program's file). When what it
// names cannot be read, the link and that file stay exactly as they were, nothing is copied
// beside them, and the changes of this run hold until it ends.
TEST_P(UnreadableSettingsFileBehindALink, LinkAndWhatItNamesStayAsTheyWere)
{
    const SetAsideCase &c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("notes/today.txt"));
    const QString file = dir.filePath(QStringLiteral("Vellicot/Vellicot.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(c.make(target, "the user's own notes"));
    ASSERT_TRUE(QFile::link(target, file));
    const QByteArray before = contentOf(target);
    const FileIdentity linkBefore = identityOf(file);
    const FileIdentity targetBefore = identityOf(target);

    LoggedWarnings warnings;
    {
        Settings settings(file);
        EXPECT_TRUE(UserProfile(settings).autoPaste());
        settings.setValue(UserProfile::autoPasteKey, false);
        settings.sync();
        EXPECT_FALSE(UserProfile(settings).autoPaste());
    }
    EXPECT_EQ(identityOf(file), linkBefore);
    EXPECT_EQ(identityOf(target), targetBefore);
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), target);
    EXPECT_EQ(contentOf(target), before);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Vellicot.json")});
    const QString said = warnings.last();
    EXPECT_TRUE(said.contains(QStringLiteral("is a link to %1").arg(target))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("changes are kept only until Vellicot quits")))
        << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Settings, UnreadableSettingsFileBehindALink, ::testing::Values(notJson, tooLarge),
                         [](const ::testing::TestParamInfo<SetAsideCase> &info) {
                             return std::string(info.param.name);
                         });

// The folder a link points into.
enum class LinkedFolder { there, gone, readOnly };

struct LinkedFileCase
{
    const char *name;
    LinkedFolder folder;
    // What the warning says of the folder; none when the file can be written.
    const char *why;
};

void PrintTo(const LinkedFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsWrittenThroughALink : public ::testing::TestWithParam<LinkedFileCase>
{
};

// A link that names a file not made yet: the first write makes it, the user's alone whatever
// the umask. Where it cannot be made, the user is told, the changes hold for this run, and
// the link stays as it was.
TEST_P(SettingsWrittenThroughALink, MakesAPrivateFileOrSaysWhyNot)
{
    const LinkedFileCase &c = GetParam();
    if (c.folder == LinkedFolder::readOnly && ::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into a read-only folder all the same";
    const bool written = c.why == nullptr;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("dotfiles"));
    const QString target = folder + QStringLiteral("/Vellicot.json");
    const QString file = dir.filePath(QStringLiteral("Vellicot/Vellicot.json"));
    if (c.folder != LinkedFolder::gone) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    if (c.folder == LinkedFolder::readOnly) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(QFile::link(target, file));

    const mode_t previous = ::umask(022);
    const auto restoreUmask = qScopeGuard([previous] { ::umask(previous); });
    LoggedWarnings warnings;
    {
        Settings settings(file);
        settings.setValue(UserProfile::nameKey, QStringLiteral("Ada"));
        // Written when the event loop comes round, as in the running program.
        ASSERT_TRUE(waitUntil([&] {
            return written ? QFileInfo::exists(target)
                           : warnings.last().contains(QLatin1String("could not be written"));
        }));
        EXPECT_EQ(UserProfile(settings).name(), QStringLiteral("Ada"));
    }

    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), target);
    const QString said = warnings.last();
    if (written) {
        EXPECT_EQ(rightsOf(target), 0600u);
        EXPECT_EQ(Settings(target).value(UserProfile::nameKey).toString(), QStringLiteral("Ada"));
        EXPECT_EQ(said, QString()) << said.toStdString();
    } else {
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(said.contains(QStringLiteral("a link to %1, could not be written").arg(target)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("the folder %1 %2").arg(folder, QLatin1String(c.why))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("changes are kept only until Vellicot quits")))
            << said.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsWrittenThroughALink,
    ::testing::Values(LinkedFileCase{"intoAFolderThatIsThere", LinkedFolder::there, nullptr},
                      LinkedFileCase{"intoAFolderThatIsGone", LinkedFolder::gone, "does not exist"},
                      LinkedFileCase{"intoAReadOnlyFolder", LinkedFolder::readOnly, "is read-only"}),
    [](const ::testing::TestParamInfo<LinkedFileCase> &info) { return std::string(info.param.name); });

// What the user does to the settings file by hand while Vellicot runs.
enum class HandEdit { valid, typo, emptied, fifo, unreadable, tooLarge, removed };

struct HandEditCase
{
    const char *name;
    HandEdit edit;
    bool behindALink;
    // What the window is told; none when nothing.
    const char *says;
};

void PrintTo(const HandEditCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsEditedByHand : public ::testing::TestWithParam<HandEditCase>
{
protected:
    static constexpr auto feedKey = "vellicot.updateFeedURL";

    static QString nameIn(const QString &file)
    {
        return Settings::peek(file, UserProfile::nameKey).toString();
    }
};

// The user names an update feed by hand while Vellicot runs in the background. A valid edit is
// merged with the changes of the session; a file that cannot be read when the next change is
// written is kept as at the start (moved aside, or behind a link left as it is while the
// session keeps its settings to itself), and this session's settings are written whole, as
// they are to a file emptied or removed meanwhile: the write replaced the file with that change
// alone, name and finished onboarding lost. What became of the file is said in the window.
TEST_P(SettingsEditedByHand, NothingTheUserWroteIsLostByTheNextWrite)
{
    const HandEditCase &c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellicot"));
    const QString file = folder + QStringLiteral("/Vellicot.json");
    const QString edited = c.behindALink ? dir.filePath(QStringLiteral("dotfiles/Vellicot.json")) : file;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(edited).absolutePath()));
    const AsAnOrdinaryUser user({dir.path(), folder, QFileInfo(edited).absolutePath()});
    ASSERT_TRUE(user.isReady());
    const QByteArray before =
        R"({"vellicot.userName": {"string": "Ada"}, "onboardingComplete": {"bool": true}})";
    ASSERT_TRUE(write(edited, before));
    if (c.behindALink) {
        ASSERT_TRUE(QFile::link(edited, file));
    }

    LoggedWarnings warnings;
    Settings settings(file);
    ASSERT_EQ(settings.value(UserProfile::nameKey).toString(), QStringLiteral("Ada"));
    const QByteArray handWritten =
        R"({"vellicot.userName": {"string": "Ada Lovelace"}, "onboardingComplete": {"bool": true},
            "vellicot.updateFeedURL": {"string": "https://example.org/appcast.xml"})" +
        QByteArray(c.edit == HandEdit::typo ? ",}" : "}");
    switch (c.edit) {
    case HandEdit::valid:
    case HandEdit::typo:
        ASSERT_TRUE(write(edited, handWritten));
        break;
    case HandEdit::emptied:
        ASSERT_TRUE(write(edited, {}));
        break;
    case HandEdit::fifo:
        ASSERT_TRUE(QFile::remove(edited));
        ASSERT_EQ(::mkfifo(QFile::encodeName(edited).constData(), 0600), 0);
        break;
    case HandEdit::unreadable:
        ASSERT_TRUE(write(edited, handWritten));
        ASSERT_TRUE(user.takeRights(edited));
        break;
    case HandEdit::tooLarge:
        ASSERT_TRUE(write(edited, tooLargeSettings(handWritten)));
        break;
    case HandEdit::removed:
        ASSERT_TRUE(QFile::remove(edited));
        break;
    }
    const FileIdentity editedBefore = identityOf(edited);
    const QByteArray editedBytes = c.edit == HandEdit::fifo ? QByteArray() : contentOf(edited);

    QSignalSpy changed(&settings, &Settings::valueChanged);
    settings.setValue(QStringLiteral("appAppearance"), QStringLiteral("light"));
    // Written when the event loop comes round, as in the running program.
    ASSERT_TRUE(waitUntil([&] { return identityOf(edited) != editedBefore || !warnings.last().isEmpty(); }));
    settings.setValue(UserProfile::autoPasteKey, false);
    settings.sync();

    // The session goes on with its settings, whatever became of the file.
    const QString sessionName =
        c.edit == HandEdit::valid ? QStringLiteral("Ada Lovelace") : QStringLiteral("Ada");
    EXPECT_EQ(settings.value(UserProfile::nameKey).toString(), sessionName);
    EXPECT_TRUE(settings.value(QStringLiteral("onboardingComplete")).toBool());
    EXPECT_EQ(settings.value(QStringLiteral("appAppearance")).toString(), QStringLiteral("light"));
    EXPECT_FALSE(settings.value(UserProfile::autoPasteKey).toBool());
    // What the edit changed was read in with the write, and whatever shows it is told.
    QStringList changedKeys;
    for (const QList<QVariant> &emitted : std::as_const(changed))
        changedKeys.append(emitted.first().toString());
    for (const QString &key : {QString::fromLatin1(feedKey), UserProfile::nameKey}) {
        EXPECT_EQ(changedKeys.contains(key), c.edit == HandEdit::valid) << key.toStdString();
    }

    if (c.behindALink) {
        EXPECT_EQ(QFileInfo(file).symLinkTarget(), edited);
    }
    const QStringList besides =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QString said = warnings.last();
    const QString told = settings.trouble();
    if (c.says) {
        EXPECT_TRUE(told.contains(QLatin1String(c.says))) << told.toStdString();
        EXPECT_TRUE(told.contains(edited)) << told.toStdString();
    } else {
        EXPECT_EQ(told, QString()) << told.toStdString();
    }
    const bool unreadable = c.edit == HandEdit::typo || c.edit == HandEdit::fifo ||
        c.edit == HandEdit::unreadable || c.edit == HandEdit::tooLarge;
    if (!unreadable) {
        // Read through the link as the next start reads it.
        EXPECT_EQ(nameIn(file), sessionName);
        EXPECT_TRUE(Settings::peek(file, QStringLiteral("onboardingComplete")).toBool());
        EXPECT_EQ(Settings::peek(file, QStringLiteral("appAppearance")).toString(), QStringLiteral("light"));
        EXPECT_FALSE(Settings::peek(file, UserProfile::autoPasteKey).toBool());
        EXPECT_EQ(Settings::peek(file, QLatin1String(feedKey)).isValid(), c.edit == HandEdit::valid);
        EXPECT_EQ(besides, QStringList{QStringLiteral("Vellicot.json")});
        if (c.edit == HandEdit::valid) {
            EXPECT_EQ(said, QString()) << said.toStdString();
        }
        return;
    }
    EXPECT_TRUE(said.contains(QStringLiteral("changed while Vellicot ran"))) << said.toStdString();
    if (c.behindALink) {
        // The link, and the file it names, stay as the user left them, also at the later write.
        EXPECT_EQ(identityOf(edited), editedBefore);
        EXPECT_EQ(c.edit == HandEdit::fifo ? QByteArray() : contentOf(edited), editedBytes);
        EXPECT_EQ(besides, QStringList{QStringLiteral("Vellicot.json")});
        EXPECT_TRUE(said.contains(QStringLiteral("is a link to %1").arg(edited))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("changes are kept only until Vellicot quits")))
            << said.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("last only until Vellicot quits"))) << told.toStdString();
        return;
    }
    // What the user wrote is kept beside the file, as it was; the file holds the session's
    // settings, the later change among them.
    const QString aside = warnings.lastSetAside();
    ASSERT_FALSE(aside.isEmpty()) << said.toStdString();
    EXPECT_EQ(identityOf(aside), editedBefore);
    EXPECT_TRUE(told.contains(QFileInfo(aside).fileName())) << told.toStdString();
    if (c.edit == HandEdit::typo) {
        EXPECT_EQ(contentOf(aside), handWritten);
    }
    if (c.edit == HandEdit::fifo) {
        EXPECT_TRUE(told.endsWith(
            QStringLiteral("; delete %1 once you no longer need it.").arg(QFileInfo(aside).fileName())))
            << told.toStdString();
    }
    if (c.edit == HandEdit::tooLarge) {
        // It may hold every setting the user had.
        EXPECT_TRUE(told.endsWith(
            QStringLiteral("; to use it again, quit Vellicot, make it smaller and rename it Vellicot.json.")))
            << told.toStdString();
    }
    EXPECT_EQ(nameIn(file), QStringLiteral("Ada"));
    EXPECT_TRUE(Settings::peek(file, QStringLiteral("onboardingComplete")).toBool());
    EXPECT_EQ(Settings::peek(file, QStringLiteral("appAppearance")).toString(), QStringLiteral("light"));
    EXPECT_FALSE(Settings::peek(file, UserProfile::autoPasteKey).toBool());
    EXPECT_EQ(rightsOf(file), 0600u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsEditedByHand,
    ::testing::Values(
        HandEditCase{"aValidEdit", HandEdit::valid, false, nullptr},
        HandEditCase{"aTypo", HandEdit::typo, false,
                     "changed while Vellicot ran and could not be read because of a mistake in it"},
        HandEditCase{"anEmptiedFile", HandEdit::emptied, false, "was emptied while Vellicot ran"},
        HandEditCase{"aFifoInItsPlace", HandEdit::fifo, false,
                     "changed while Vellicot ran and is a FIFO, not a file"},
        HandEditCase{
            "anUnreadableFile", HandEdit::unreadable, false,
            "changed while Vellicot ran and could not be read because you are not allowed to read it"},
        HandEditCase{"aTooLargeFile", HandEdit::tooLarge, false,
                     "changed while Vellicot ran and is larger than 16 MiB"},
        HandEditCase{"aRemovedFile", HandEdit::removed, false, "was removed while Vellicot ran"},
        HandEditCase{"aValidEditBehindALink", HandEdit::valid, true, nullptr},
        HandEditCase{"aTypoBehindALink", HandEdit::typo, true,
                     "changed while Vellicot ran and could not be read because of a mistake in it"},
        HandEditCase{"anEmptiedFileBehindALink", HandEdit::emptied, true, "was emptied while Vellicot ran"},
        HandEditCase{"aFifoBehindALink", HandEdit::fifo, true,
                     "changed while Vellicot ran and is a FIFO, not a file"},
        HandEditCase{
            "anUnreadableFileBehindALink", HandEdit::unreadable, true,
            "changed while Vellicot ran and could not be read because you are not allowed to read it"},
        HandEditCase{"aTooLargeFileBehindALink", HandEdit::tooLarge, true,
                     "changed while Vellicot ran and is larger than 16 MiB"},
        HandEditCase{"aRemovedFileBehindALink", HandEdit::removed, true, "was removed while Vellicot ran"}),
    [](const ::testing::TestParamInfo<HandEditCase> &info) { return std::string(info.param.name); });

struct PeekCase
{
    const char *name;
    // Puts what the row is about at the settings file's place, in a folder of its own.
    std::function<bool(const QString &file)> make;
    const char *seen; // the appearance read; none when nothing can be
};

void PrintTo(const PeekCase &c, std::ostream *os)
{
    *os << c.name;
}

const QByteArray darkChosen(R"({"appAppearance": {"string": "dark"}})");

class SettingsPeek : public ::testing::TestWithParam<PeekCase>
{
};

// What a start shows before it may touch its files is read as the settings would read it, and
// nothing is made, moved, mended or narrowed on the way: the folder, the file and whatever a
// link names stay exactly as they were.
TEST_P(SettingsPeek, ReadsWithoutTouchingAnything)
{
    const PeekCase &c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellicot"));
    const QString file = folder + QStringLiteral("/Vellicot.json");
    const QString kept = dir.filePath(QStringLiteral("dotfiles/Vellicot.json"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).absolutePath()));
    ASSERT_TRUE(write(kept, darkChosen));
    ASSERT_TRUE(c.make(file));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const auto everything = [&] {
        QList<FileIdentity> identities{identityOf(folder), identityOf(file), identityOf(kept)};
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            identities.append(identityOf(entry.filePath()));
        return identities;
    };
    const QList<FileIdentity> before = everything();

    const QVariant seen = withoutWaiting(
        [&] { return Settings::peek(file, QStringLiteral("appAppearance")); }, [&] { releaseFifo(file); });

    EXPECT_EQ(seen, c.seen ? QVariant(QString::fromLatin1(c.seen)) : QVariant());
    EXPECT_EQ(everything(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsPeek,
    ::testing::Values(
        PeekCase{"aFile", [](const QString &at) { return write(at, darkChosen); }, "dark"},
        PeekCase{"aLinkToAFile",
                 [](const QString &at) {
                     return QFile::link(
                         QFileInfo(at).absolutePath() + QStringLiteral("/../dotfiles/Vellicot.json"), at);
                 },
                 "dark"},
        PeekCase{"aFileWithATypo",
                 [](const QString &at) { return write(at, R"({"appAppearance": {"string": "dark"},})"); },
                 nullptr},
        PeekCase{"aFifo",
                 [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0644) == 0; },
                 nullptr},
        PeekCase{"nothing", [](const QString &) { return true; }, nullptr}),
    [](const ::testing::TestParamInfo<PeekCase> &info) { return std::string(info.param.name); });

struct NowhereCase
{
    const char *name;
    const SetAsideCase *file;
    // Otherwise the file's name leaves no room for ".unreadable-" and the time after it.
    bool readOnlyFolder;
    const char *says;
};

void PrintTo(const NowhereCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnreadableSettingsFileWithNowhereToGo : public ::testing::TestWithParam<NowhereCase>
{
};

// When the file cannot be set aside, the warning says so and names no file; the file is left
// as it was, also after the settings change, which then last until Vellicot quits.
TEST_P(UnreadableSettingsFileWithNowhereToGo, IsLeftAsItWasAndTheWarningSaysSo)
{
    const NowhereCase &c = GetParam();
    if (c.readOnlyFolder && ::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into a read-only folder all the same; the rows with a name too "
                        "long for a copy take the same path";
    QTemporaryDir dir;
    const QString file = c.readOnlyFolder
        ? dir.filePath(QStringLiteral("Vellicot.json"))
        : dir.filePath(QString(240, QLatin1Char('s')) + QStringLiteral(".json"));
    ASSERT_TRUE(c.file->make(file, "the user's old values"));
    const QByteArray before = contentOf(file);
    if (c.readOnlyFolder) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    }
    LoggedWarnings warnings;
    {
        Settings settings(file);
        EXPECT_TRUE(UserProfile(settings).autoPaste());
        settings.setValue(UserProfile::autoPasteKey, false);
        settings.sync();
        EXPECT_FALSE(UserProfile(settings).autoPaste());
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_TRUE(warnings.last().contains(QLatin1String(c.says))) << warnings.last().toStdString();
    EXPECT_EQ(warnings.lastSetAside(), QString()) << warnings.last().toStdString();
    EXPECT_EQ(contentOf(file), before);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.unreadable-*")}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnreadableSettingsFileWithNowhereToGo,
    ::testing::Values(NowhereCase{"notJsonInAReadOnlyFolder", &notJson, true, "could not be copied"},
                      NowhereCase{"notJsonWithANameTooLongForACopy", &notJson, false, "could not be copied"},
                      NowhereCase{"tooLargeInAReadOnlyFolder", &tooLarge, true, "cannot be moved aside"},
                      NowhereCase{"tooLargeWithANameTooLongForACopy", &tooLarge, false,
                                  "cannot be moved aside"}),
    [](const ::testing::TestParamInfo<NowhereCase> &info) { return std::string(info.param.name); });

// What a start finds in the settings file's place.
enum class FoundAtStart { typo, unreadable, nothing };

struct StartCase
{
    const char *name;
    FoundAtStart found;
    bool behindALink;
    // What the window is told of the file; none when nothing.
    const char *says;
};

void PrintTo(const StartCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsFoundAtStart : public ::testing::TestWithParam<StartCase>
{
};

// A settings file that cannot be read at the start, for whatever reason, is never written
// over, and the window says what became of it: it is kept beside (a typo copied, a file the
// user may not read moved, bytes and owner intact), and the session's settings reach a file
// the next start reads; behind a link it is left as it is and the session keeps its settings
// to itself. Where there is nothing to read, it is a first start and nothing is said.
TEST_P(SettingsFoundAtStart, NeverWrittenOverAndSaid)
{
    const StartCase &c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellicot"));
    const QString file = folder + QStringLiteral("/Vellicot.json");
    const QString edited = c.behindALink ? dir.filePath(QStringLiteral("dotfiles/Vellicot.json")) : file;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(edited).absolutePath()));
    const AsAnOrdinaryUser user({dir.path(), folder, QFileInfo(edited).absolutePath()});
    ASSERT_TRUE(user.isReady());
    const QByteArray content =
        R"({"vellicot.userName": {"string": "Ada"}, "onboardingComplete": {"bool": true})" +
        QByteArray(c.found == FoundAtStart::typo ? ",}" : "}");
    if (c.found != FoundAtStart::nothing) {
        ASSERT_TRUE(write(edited, content));
    }
    if (c.found == FoundAtStart::unreadable) {
        ASSERT_TRUE(user.takeRights(edited));
    }
    if (c.behindALink) {
        ASSERT_TRUE(QFile::link(edited, file));
    }
    const FileIdentity before = identityOf(edited);

    QString told;
    {
        Settings settings(file);
        EXPECT_EQ(UserProfile(settings).name(), QString());
        settings.setValue(UserProfile::autoPasteKey, false);
        settings.sync();
        EXPECT_FALSE(settings.value(UserProfile::autoPasteKey).toBool());
        told = settings.trouble();
    }

    const QStringList kept = QDir(folder).entryList({QStringLiteral("Vellicot.json.unreadable-*")},
                                                    QDir::AllEntries | QDir::System);
    if (!c.says) {
        EXPECT_EQ(told, QString()) << told.toStdString();
        EXPECT_EQ(kept, QStringList());
        EXPECT_FALSE(Settings::peek(file, UserProfile::autoPasteKey).toBool());
        EXPECT_TRUE(Settings::peek(file, UserProfile::autoPasteKey).isValid());
        return;
    }
    EXPECT_TRUE(told.contains(
        QStringLiteral("Your settings file %1 %2, so Vellicot started with its default settings.")
            .arg(file, QLatin1String(c.says))))
        << told.toStdString();
    if (c.behindALink) {
        EXPECT_EQ(identityOf(edited), before);
        EXPECT_EQ(QFileInfo(file).symLinkTarget(), edited);
        EXPECT_EQ(kept, QStringList());
        EXPECT_TRUE(told.contains(QStringLiteral("It is a link to %1, which was left as it is").arg(edited)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("last only until Vellicot quits"))) << told.toStdString();
        return;
    }
    ASSERT_EQ(kept.size(), 1);
    const QString aside = folder + u'/' + kept.first();
    if (c.found == FoundAtStart::typo) {
        EXPECT_EQ(contentOf(aside), content);
    } else {
        EXPECT_EQ(identityOf(aside), before);
    }
    EXPECT_TRUE(told.contains(kept.first() + QStringLiteral(" in the same folder"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("to use it again, quit Vellicot"))) << told.toStdString();
    EXPECT_FALSE(Settings::peek(file, UserProfile::autoPasteKey).toBool());
    EXPECT_TRUE(Settings::peek(file, UserProfile::autoPasteKey).isValid());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFoundAtStart,
    ::testing::Values(StartCase{"aTypo", FoundAtStart::typo, false,
                                "could not be read because of a mistake in it"},
                      StartCase{"anUnreadableFile", FoundAtStart::unreadable, false,
                                "could not be read because you are not allowed to read it"},
                      StartCase{"nothing", FoundAtStart::nothing, false, nullptr},
                      StartCase{"aTypoBehindALink", FoundAtStart::typo, true,
                                "could not be read because of a mistake in it"},
                      StartCase{"anUnreadableFileBehindALink", FoundAtStart::unreadable, true,
                                "could not be read because you are not allowed to read it"},
                      StartCase{"aLinkToNothing", FoundAtStart::nothing, true, nullptr}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

// A write that fails is said when writes start failing: also after a start whose file could
// not be read (QSettings keeps the first trouble it met for good, so its status cannot tell),
// once while they go on failing, no more once one got through, and anew when they fail again
// after that; a failure the user dismissed is not said again while writes go on failing.
TEST(SettingsWrite, AFailureIsSaidWhenWritesStartFailing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellicot"));
    const QString file = folder + QStringLiteral("/Vellicot.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    const AsAnOrdinaryUser user({dir.path(), folder});
    ASSERT_TRUE(user.isReady());
    ASSERT_TRUE(write(file, R"({"vellicot.userName": {"string": "Ada"},})"));
    Settings settings(file);
    ASSERT_FALSE(settings.trouble().isEmpty());
    settings.dismissTrouble();
    const auto change = [&settings](bool value) {
        settings.setValue(UserProfile::autoPasteKey, value);
        settings.sync();
    };
    const auto mayChange = [&file](bool may) {
        return ::chmod(QFile::encodeName(file).constData(), may ? 0600 : 0400) == 0;
    };
    const QString unsaved =
        QStringLiteral("Your settings could not be saved to %1: you are not allowed to change it.").arg(file);

    QSignalSpy told(&settings, &Settings::troubleChanged);
    ASSERT_TRUE(mayChange(false));
    change(false);
    EXPECT_TRUE(settings.trouble().startsWith(unsaved)) << settings.trouble().toStdString();
    change(true);
    EXPECT_TRUE(settings.trouble().startsWith(unsaved))
        << "still failing: " << settings.trouble().toStdString();
    EXPECT_EQ(told.size(), 1) << "told once while writes go on failing";

    ASSERT_TRUE(mayChange(true));
    change(false);
    EXPECT_EQ(settings.trouble(), QString()) << "a write got through: " << settings.trouble().toStdString();
    EXPECT_EQ(told.size(), 2);
    EXPECT_FALSE(Settings::peek(file, UserProfile::autoPasteKey).toBool());
    EXPECT_TRUE(Settings::peek(file, UserProfile::autoPasteKey).isValid());

    ASSERT_TRUE(mayChange(false));
    change(true);
    EXPECT_TRUE(settings.trouble().startsWith(unsaved))
        << "failing anew: " << settings.trouble().toStdString();
    settings.dismissTrouble();
    change(false);
    EXPECT_EQ(settings.trouble(), QString()) << "a dismissed failure told again while writes go on failing";
}

namespace {

// A file system of its own, as small as a nearly full disk, that the test fills: a tmpfs
// mounted on the folder given, unmounted when this goes.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &folder)
        : m_folder(QFile::encodeName(folder))
    {
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k") == 0)
            m_mounted = true;
        else
            m_whyNot = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

    // Fills it with a file of its own until freeBlocks are left.
    bool fill(int freeBlocks) const
    {
        const int fd = ::open(filler().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        off_t size = 0;
        for (ssize_t count = 0; (count = ::write(fd, block.constData(), size_t(block.size()))) > 0;)
            size += count;
        struct statvfs disk
        {
        };
        const bool filled = errno == ENOSPC && ::fstatvfs(fd, &disk) == 0 &&
            ::ftruncate(fd, std::max<off_t>(size - off_t(freeBlocks) * off_t(disk.f_bsize), 0)) == 0 &&
            ::fstatvfs(fd, &disk) == 0 && disk.f_bavail == fsblkcnt_t(freeBlocks);
        ::close(fd);
        return filled;
    }

    bool makeRoom() const { return ::unlink(filler().constData()) == 0; }

private:
    QByteArray filler() const { return m_folder + "/filler"; }

    QByteArray m_folder;
    bool m_mounted = false;
    QString m_whyNot;
};

// When the write that meets the full disk comes.
enum class Moment { change, quit };

struct FullDiskCase
{
    const char *name;
    bool behindALink;
    // Blocks left on the settings' disk: the last one, or none.
    int freeBlocks;
    Moment write;
};

void PrintTo(const FullDiskCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsOnAFullDisk : public ::testing::TestWithParam<FullDiskCase>
{
};

} // namespace

// The settings file, or behind a link the file it names among the user's other configuration,
// is on a disk the user has filled; then a setting is changed, and the write comes with the
// change or as Vellicot quits. The write does not fit, so the file keeps every byte it had
// (the write renamed a short or empty file into its place: the next start was a first one),
// and the window says the disk is full and what to do. Once there is room, the session's
// settings are written whole as it quits.
TEST_P(SettingsOnAFullDisk, TheFileKeepsItsBytesAndTheWindowSaysWhy)
{
    const FullDiskCase &c = GetParam();
    QTemporaryDir dir;
    const QString diskFolder = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(diskFolder));
    const SmallDisk disk(diskFolder);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here (" << disk.whyNot().toStdString()
                     << "): a full disk is tested only where mounting a tmpfs is permitted, as root";
    const QString file = c.behindALink ? dir.filePath(QStringLiteral("config/Vellicot/Vellicot.json"))
                                       : diskFolder + QStringLiteral("/Vellicot/Vellicot.json");
    const QString edited = c.behindALink ? diskFolder + QStringLiteral("/Vellicot.json") : file;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    if (c.behindALink) {
        ASSERT_TRUE(QFile::link(edited, file));
    }
    const QString onboardingKey = QStringLiteral("onboardingComplete");
    {
        Settings first(file);
        first.setValue(UserProfile::nameKey, QStringLiteral("Ada"));
        first.setValue(onboardingKey, true);
        first.sync();
    }
    const QByteArray before = contentOf(edited);
    ASSERT_TRUE(before.contains("Ada"));
    ASSERT_TRUE(disk.fill(c.freeBlocks));
    // Many categories: more than the last block holds.
    const QString longKey = UserProfile::customCategoriesKey;
    const QString longText(6000, QLatin1Char('w'));
    const QString full =
        QStringLiteral("The disk is full: your settings could not be saved to %1")
            .arg(c.behindALink ? QStringLiteral("%1 (linked from %2)").arg(edited, file) : file);

    // What the disk holds beside the settings file and the filler: no file of a failed write.
    const auto besides = [&] {
        QStringList files = QDir(QFileInfo(edited).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("filler"));
        return files;
    };

    QString told;
    {
        Settings settings(file);
        QObject::connect(&settings, &Settings::troubleChanged, [&] { told = settings.trouble(); });
        settings.setValue(longKey, longText);
        settings.setValue(UserProfile::autoPasteKey, false);
        if (c.write == Moment::change) {
            ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); })) << "nothing was said";
            EXPECT_TRUE(contentOf(edited) == before) << "it holds " << contentOf(edited).size() << " bytes";
            EXPECT_TRUE(told.startsWith(full)) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("Free some space"))) << told.toStdString();
            EXPECT_EQ(settings.value(longKey).toString(), longText);
            EXPECT_EQ(besides(), QStringList{QStringLiteral("Vellicot.json")});
            ASSERT_TRUE(disk.makeRoom());
        }
    }
    if (c.behindALink) {
        EXPECT_EQ(QFileInfo(file).symLinkTarget(), edited);
    }
    if (c.write == Moment::quit) {
        EXPECT_TRUE(contentOf(edited) == before) << "it holds " << contentOf(edited).size() << " bytes";
        EXPECT_TRUE(told.startsWith(full)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Free some space"))) << told.toStdString();
        EXPECT_EQ(besides(), QStringList{QStringLiteral("Vellicot.json")});
        return;
    }
    const Settings next(file);
    EXPECT_EQ(next.value(UserProfile::nameKey).toString(), QStringLiteral("Ada"));
    EXPECT_TRUE(next.value(onboardingKey).toBool());
    EXPECT_EQ(next.value(longKey).toString(), longText)
        << "what a full disk refused is written as Vellicot quits";
    EXPECT_EQ(next.value(UserProfile::autoPasteKey), QVariant(false));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsOnAFullDisk,
    ::testing::Values(FullDiskCase{"aFileWithOneBlockLeftAtAChange", false, 1, Moment::change},
                      FullDiskCase{"aFileWithOneBlockLeftAtQuit", false, 1, Moment::quit},
                      FullDiskCase{"aFileWithNothingLeftAtAChange", false, 0, Moment::change},
                      FullDiskCase{"aFileWithNothingLeftAtQuit", false, 0, Moment::quit},
                      FullDiskCase{"aLinkWithOneBlockLeftAtAChange", true, 1, Moment::change},
                      FullDiskCase{"aLinkWithOneBlockLeftAtQuit", true, 1, Moment::quit},
                      FullDiskCase{"aLinkWithNothingLeftAtAChange", true, 0, Moment::change},
                      FullDiskCase{"aLinkWithNothingLeftAtQuit", true, 0, Moment::quit}),
    [](const ::testing::TestParamInfo<FullDiskCase> &info) { return std::string(info.param.name); });

namespace {

// What the user did to the settings file by hand, while Vellicot ran, before the disk filled.
enum class EditedBefore { typo, emptied, removed };

struct EditedOnAFullDiskCase
{
    const char *name;
    EditedBefore edit;
    bool behindALink;
    int freeBlocks;
    Moment write;
};

void PrintTo(const EditedOnAFullDiskCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsEditedOnAFullDisk : public ::testing::TestWithParam<EditedOnAFullDiskCase>
{
};

} // namespace

// While Vellicot runs the user leaves a typo in the settings file, or empties or removes it;
// the disk fills; then a setting is changed, the write coming with the change or as Vellicot
// quits. The file with the typo is moved aside for the session's settings, which do not fit:
// it goes back in its place (it stayed aside, the place empty, and the next start was a first
// one), and the window says both what is wrong with it and that the disk is full, naming it,
// and never that the file "still holds what it held", which an emptied or removed one does
// not. A later write that fails too says nothing new. Once there is room the file is kept
// beside and the session's settings take its place; after a quit on the full disk the next
// start finds the file and tells its typo. Behind a link the file is left as it is and the
// session keeps its settings apart.
TEST_P(SettingsEditedOnAFullDisk, TheUsersFileStaysInItsPlaceAndTheWindowSaysBoth)
{
    const EditedOnAFullDiskCase &c = GetParam();
    QTemporaryDir dir;
    const QString diskFolder = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(diskFolder));
    const SmallDisk disk(diskFolder);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here (" << disk.whyNot().toStdString()
                     << "): a full disk is tested only where mounting a tmpfs is permitted, as root";
    const QString file = c.behindALink ? dir.filePath(QStringLiteral("config/Vellicot/Vellicot.json"))
                                       : diskFolder + QStringLiteral("/Vellicot/Vellicot.json");
    const QString edited = c.behindALink ? diskFolder + QStringLiteral("/Vellicot.json") : file;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    if (c.behindALink) {
        ASSERT_TRUE(QFile::link(edited, file));
    }
    {
        Settings first(file);
        first.setValue(UserProfile::nameKey, QStringLiteral("Ada"));
        first.setValue(QStringLiteral("onboardingComplete"), true);
        first.sync();
    }
    const QByteArray typo =
        R"({"vellicot.userName": {"string": "Ada Lovelace"}, "onboardingComplete": {"bool": true},
            "vellicot.updateFeedURL": {"string": "https://example.org/appcast.xml"},})";
    const bool typed = c.edit == EditedBefore::typo;
    // Many categories: more than the last block holds.
    const QString longKey = UserProfile::customCategoriesKey;
    const QString longText(6000, QLatin1Char('w'));
    const QString shownFile = c.behindALink ? QStringLiteral("%1 (linked from %2)").arg(edited, file) : file;
    const QStringList diskFull{QStringLiteral("the disk is full"),
                               QStringLiteral("Free some space on that disk")};
    // What the user leaves in the file's place (none: nothing), and what the window says then.
    std::optional<QByteArray> left;
    QStringList says;
    switch (c.edit) {
    case EditedBefore::typo:
        left = typo;
        says = {
            QStringLiteral("Your settings file %1 changed while Vellicot ran and could not be read because "
                           "of a mistake in it.")
                .arg(file)};
        says += c.behindALink
            ? QStringList{QStringLiteral("It is a link to %1, which was left as it is").arg(edited)}
            : diskFull;
        break;
    case EditedBefore::emptied:
        left = QByteArray();
        says =
            QStringList{
                QStringLiteral("Your settings file %1 was emptied while Vellicot ran").arg(shownFile)} +
            diskFull;
        break;
    case EditedBefore::removed:
        says =
            QStringList{
                QStringLiteral("Your settings file %1 was removed while Vellicot ran").arg(shownFile)} +
            diskFull;
        break;
    }
    // What is on the disk beside the filler: the user's file in its place, or nothing.
    const auto onTheDisk = [&] {
        QStringList entries =
            QDir(QFileInfo(edited).absolutePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        entries.removeAll(QStringLiteral("filler"));
        return entries;
    };
    QString told;
    int tellings = 0;
    const auto expectKeptAndSaid = [&] {
        for (const QString &part : says) {
            EXPECT_TRUE(told.contains(part)) << told.toStdString();
        }
        EXPECT_FALSE(told.contains(QStringLiteral("still holds what it held"))) << told.toStdString();
        EXPECT_EQ(onTheDisk(), left ? QStringList{QStringLiteral("Vellicot.json")} : QStringList());
        if (left) {
            EXPECT_TRUE(contentOf(edited) == *left) << "it holds " << contentOf(edited).size() << " bytes";
        }
        if (c.behindALink) {
            EXPECT_EQ(QFileInfo(file).symLinkTarget(), edited);
        }
    };

    {
        Settings settings(file);
        QObject::connect(&settings, &Settings::troubleChanged, [&] {
            told = settings.trouble();
            ++tellings;
        });
        if (left) {
            ASSERT_TRUE(write(edited, *left));
        } else {
            ASSERT_TRUE(QFile::remove(edited));
        }
        ASSERT_TRUE(disk.fill(c.freeBlocks));
        settings.setValue(longKey, longText);
        settings.setValue(UserProfile::autoPasteKey, false);
        if (c.write == Moment::change) {
            ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); })) << "nothing was said";
            expectKeptAndSaid();
            EXPECT_EQ(settings.value(longKey).toString(), longText);
            // The next change meets the full disk too: it is the same trouble, said once.
            const int tellingsBefore = tellings;
            settings.setValue(UserProfile::autoPasteKey, true);
            settings.sync();
            EXPECT_EQ(tellings, tellingsBefore) << told.toStdString();
            expectKeptAndSaid();
            ASSERT_TRUE(disk.makeRoom());
        }
    }

    if (c.write == Moment::quit) {
        expectKeptAndSaid();
        ASSERT_TRUE(disk.makeRoom());
        const Settings next(file);
        if (typed) {
            EXPECT_TRUE(next.trouble().startsWith(
                QStringLiteral(
                    "Your settings file %1 could not be read because of a mistake in it, so Vellicot "
                    "started with its default settings.")
                    .arg(file)))
                << next.trouble().toStdString();
        }
        return;
    }
    // With room again, as Vellicot quits, the session's settings are written; a file with a
    // typo is kept beside and the window names it.
    if (typed && c.behindALink) {
        EXPECT_TRUE(contentOf(edited) == typo) << "it holds " << contentOf(edited).size() << " bytes";
        return;
    }
    const Settings next(file);
    EXPECT_EQ(next.value(UserProfile::nameKey).toString(), QStringLiteral("Ada"));
    EXPECT_TRUE(next.value(QStringLiteral("onboardingComplete")).toBool());
    EXPECT_EQ(next.value(longKey).toString(), longText);
    EXPECT_EQ(next.value(UserProfile::autoPasteKey), QVariant(true));
    if (typed) {
        const QStringList kept =
            QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("Vellicot.json.unreadable-*")});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(contentOf(QFileInfo(file).absolutePath() + u'/' + kept.first()) == typo);
        EXPECT_TRUE(told.contains(QStringLiteral("It was moved to %1 in the same folder").arg(kept.first())))
            << told.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsEditedOnAFullDisk,
    ::testing::Values(
        EditedOnAFullDiskCase{"aTypoWithOneBlockLeftAtAChange", EditedBefore::typo, false, 1, Moment::change},
        EditedOnAFullDiskCase{"aTypoWithNothingLeftAtAChange", EditedBefore::typo, false, 0, Moment::change},
        EditedOnAFullDiskCase{"aTypoWithOneBlockLeftAtQuit", EditedBefore::typo, false, 1, Moment::quit},
        EditedOnAFullDiskCase{"aTypoWithNothingLeftAtQuit", EditedBefore::typo, false, 0, Moment::quit},
        EditedOnAFullDiskCase{"aTypoBehindALinkAtAChange", EditedBefore::typo, true, 1, Moment::change},
        EditedOnAFullDiskCase{"aTypoBehindALinkAtQuit", EditedBefore::typo, true, 0, Moment::quit},
        EditedOnAFullDiskCase{"anEmptiedFileAtAChange", EditedBefore::emptied, false, 1, Moment::change},
        EditedOnAFullDiskCase{"anEmptiedFileBehindALinkAtQuit", EditedBefore::emptied, true, 0, Moment::quit},
        EditedOnAFullDiskCase{"aRemovedFileAtAChange", EditedBefore::removed, false, 1, Moment::change},
        EditedOnAFullDiskCase{"aRemovedFileAtQuit", EditedBefore::removed, false, 0, Moment::quit},
        EditedOnAFullDiskCase{"aRemovedFileBehindALinkAtAChange", EditedBefore::removed, true, 0,
                              Moment::change},
        EditedOnAFullDiskCase{"aRemovedFileBehindALinkAtQuit", EditedBefore::removed, true, 1, Moment::quit}),
    [](const ::testing::TestParamInfo<EditedOnAFullDiskCase> &info) { return std::string(info.param.name); });

namespace {

// Lowers this process's file-size limit while it lives, as `ulimit -f` before a start does,
// with SIGXFSZ ignored as Vellicot ignores it: a write past the limit then fails with EFBIG.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit lowered{bytes, m_previous.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};

} // namespace

// A write past the file-size limit Vellicot was started with fails as one on a full disk does,
// but no space freed lets it through: the window names the limit, not a full disk. The file
// keeps its bytes; one with a typo made while Vellicot runs goes back in its place.
TEST(SettingsWrite, PastTheFileSizeLimitIsNotCalledAFullDisk)
{
    for (const bool typo : {false, true}) {
        SCOPED_TRACE(typo ? "a typo made while it runs" : "a file as it was");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Vellicot.json"));
        {
            Settings first(file);
            first.setValue(UserProfile::nameKey, QStringLiteral("Ada"));
            first.sync();
        }
        Settings settings(file);
        if (typo) {
            ASSERT_TRUE(write(file, R"({"vellicot.userName": {"string": "Ada Lovelace"},})"));
        }
        const QByteArray before = contentOf(file);
        {
            const FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.isSet());
            settings.setValue(UserProfile::customCategoriesKey, QString(6000, QLatin1Char('w')));
            settings.sync();
        }
        const QString told = settings.trouble();
        EXPECT_TRUE(contentOf(file) == before) << "it holds " << contentOf(file).size() << " bytes";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Vellicot.json")});
        EXPECT_FALSE(told.contains(QStringLiteral("disk is full"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral(": it would be larger than the file-size limit Vellicot was "
                                                 "started with.")))
            << told.toStdString();
        if (typo) {
            EXPECT_TRUE(
                told.startsWith(QStringLiteral("Your settings file %1 changed while Vellicot ran and could "
                                               "not be read because of a mistake in it.")
                                    .arg(file)))
                << told.toStdString();
        }
    }
}

namespace {

// What is wrong at the end of a chain of links.
enum class AtTheEnd { fullDisk, folderGone, typoAtStart, removedWhileRunning };

struct ChainCase
{
    const char *name;
    AtTheEnd end;
    // What the window says: %1 the file at the chain's end, %2 the first link, %3 the folder of
    // the file at the end.
    const char *says;
};

void PrintTo(const ChainCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsBehindAChainOfLinks : public ::testing::TestWithParam<ChainCase>
{
};

} // namespace

// The settings link to a file among the user's configuration, which itself links (relatively)
// to where it is kept: the window names the file at the end of the chain, and what is wrong
// there, not the link between.
TEST_P(SettingsBehindAChainOfLinks, TheWindowNamesTheFileAtItsEnd)
{
    const ChainCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config/Vellicot/Vellicot.json"));
    const QString between = dir.filePath(QStringLiteral("dotfiles/Vellicot.json"));
    const QString storeFolder = dir.filePath(QStringLiteral("store"));
    const QString kept = storeFolder + QStringLiteral("/Vellicot.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(between).absolutePath()));
    ASSERT_TRUE(QFile::link(between, file));
    ASSERT_EQ(::symlink("../store/Vellicot.json", QFile::encodeName(between).constData()), 0);
    std::optional<SmallDisk> disk;
    if (c.end != AtTheEnd::folderGone) {
        ASSERT_TRUE(QDir().mkpath(storeFolder));
    }
    if (c.end == AtTheEnd::fullDisk) {
        disk.emplace(storeFolder);
        if (!disk->isMounted())
            GTEST_SKIP() << "a small file system cannot be mounted here (" << disk->whyNot().toStdString()
                         << "): a full disk is tested only where mounting a tmpfs is permitted, as root";
    }
    if (c.end == AtTheEnd::typoAtStart) {
        ASSERT_TRUE(write(kept, R"({"vellicot.userName": {"string": "Ada"},})"));
    } else if (c.end != AtTheEnd::folderGone) {
        Settings first(file);
        first.setValue(UserProfile::nameKey, QStringLiteral("Ada"));
        first.sync();
        ASSERT_TRUE(QFileInfo::exists(kept));
    }

    Settings settings(file);
    if (c.end == AtTheEnd::fullDisk) {
        ASSERT_TRUE(disk->fill(0));
    }
    if (c.end == AtTheEnd::removedWhileRunning) {
        ASSERT_TRUE(QFile::remove(kept));
    }
    settings.setValue(UserProfile::customCategoriesKey, QString(6000, QLatin1Char('w')));
    settings.sync();

    const QString told = settings.trouble();
    const QString says = QString::fromLatin1(c.says)
                             .replace(QStringLiteral("%1"), kept)
                             .replace(QStringLiteral("%2"), file)
                             .replace(QStringLiteral("%3"), storeFolder);
    EXPECT_TRUE(told.contains(says)) << told.toStdString();
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), between);
    EXPECT_EQ(QFile::symLinkTarget(between), kept);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsBehindAChainOfLinks,
    ::testing::Values(
        ChainCase{
            "aFullDisk", AtTheEnd::fullDisk,
            "The disk is full: your settings could not be saved to %1 (linked from %2), which still holds "
            "what it held."},
        ChainCase{"aFolderThatIsGone", AtTheEnd::folderGone,
                  "Your settings could not be saved to %1 (linked from %2): the folder %3 does not exist."},
        ChainCase{"aTypoAtStart", AtTheEnd::typoAtStart, "It is a link to %1, which was left as it is"},
        ChainCase{"aFileRemovedWhileItRuns", AtTheEnd::removedWhileRunning,
                  "Your settings file %1 (linked from %2) was removed while Vellicot ran; this session's "
                  "settings were written to it again."}),
    [](const ::testing::TestParamInfo<ChainCase> &info) { return std::string(info.param.name); });

namespace {

struct NoRightsCase
{
    const char *name;
    // Otherwise the user's own, of mode 000.
    bool anotherUsers;
    bool behindALink;
    const char *mend; // what the window asks of the user
};

void PrintTo(const NoRightsCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsFileTheUserMayNotRead : public ::testing::TestWithParam<NoRightsCase>
{
};

} // namespace

// A settings file the user may not read is answered with what they can do: their own they
// can make readable again, but one that belongs to another user (left by a start with sudo)
// only an administrator can give them, and asking them to make it readable asked the
// impossible.
TEST_P(SettingsFileTheUserMayNotRead, IsAnsweredWithWhatTheUserCanDo)
{
    const NoRightsCase &c = GetParam();
    if (c.anotherUsers && ::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a file another user's";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellicot"));
    const QString file = folder + QStringLiteral("/Vellicot.json");
    const QString edited = c.behindALink ? dir.filePath(QStringLiteral("dotfiles/Vellicot.json")) : file;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(edited).absolutePath()));
    const AsAnOrdinaryUser user({dir.path(), folder, QFileInfo(edited).absolutePath()});
    ASSERT_TRUE(user.isReady());
    ASSERT_TRUE(write(edited, R"({"vellicot.userName": {"string": "Ada"}})"));
    if (c.anotherUsers) {
        ASSERT_TRUE(user.takeRights(edited));
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(edited).constData(), 0), 0);
    }
    if (c.behindALink) {
        ASSERT_TRUE(QFile::link(edited, file));
    }

    const Settings settings(file);
    const QString told = settings.trouble();
    EXPECT_TRUE(told.contains(QStringLiteral("could not be read because you are not allowed to read it")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QLatin1String(c.mend))) << told.toStdString();
    if (c.anotherUsers) {
        EXPECT_FALSE(told.contains(QStringLiteral("make it readable to you"))) << told.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFileTheUserMayNotRead,
    ::testing::Values(
        NoRightsCase{"theirOwn", false, false, "quit Vellicot, make it readable to you and rename it"},
        NoRightsCase{"theirOwnBehindALink", false, true,
                     "To use it again, make it readable to you and restart"},
        NoRightsCase{"anotherUsers", true, false,
                     "quit Vellicot, have an administrator make it yours (it belongs to root) and rename it"},
        NoRightsCase{
            "anotherUsersBehindALink", true, true,
            "To use it again, have an administrator make it yours (it belongs to root) and restart"}),
    [](const ::testing::TestParamInfo<NoRightsCase> &info) { return std::string(info.param.name); });

namespace {

// How the quit's write comes to set the user's file aside.
enum class QuitWrite {
    aChangeNotWrittenYet,   // a change made just before the quit, its write not come round yet
    aFullDiskFreedMeanwhile // a write failed on a full disk, then room was made: nothing changed since
};

struct SetAsideAtQuitCase
{
    const char *name;
    QuitWrite write;
};

void PrintTo(const SetAsideAtQuitCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsSetAsideAsItQuits : public ::testing::TestWithParam<SetAsideAtQuitCase>
{
};

} // namespace

// The user leaves a typo in the settings file while Vellicot runs, and the write as Vellicot
// quits sets it aside for the session's settings: the window that would say so is gone, and the
// next start said nothing, naming the copy only on the error output. The next start says it,
// naming the copy, and only that start.
TEST_P(SettingsSetAsideAsItQuits, IsToldAtTheNextStartNamingTheCopy)
{
    const SetAsideAtQuitCase &c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellicot"));
    ASSERT_TRUE(QDir().mkpath(folder));
    std::optional<SmallDisk> disk;
    if (c.write == QuitWrite::aFullDiskFreedMeanwhile) {
        disk.emplace(folder);
        if (!disk->isMounted())
            GTEST_SKIP() << "a small file system cannot be mounted here (" << disk->whyNot().toStdString()
                         << "): a full disk is tested only where mounting a tmpfs is permitted, as root";
    }
    const QString file = folder + QStringLiteral("/Vellicot.json");
    ASSERT_TRUE(
        write(file, R"({"vellicot.userName": {"string": "Ada"}, "onboardingComplete": {"bool": true}})"));
    const QByteArray typo =
        R"({"vellicot.userName": {"string": "Ada Lovelace"}, "onboardingComplete": {"bool": true},
        "vellicot.updateFeedURL": {"string": "https://example.org/appcast.xml"},})";
    {
        Settings settings(file);
        ASSERT_TRUE(write(file, typo));
        if (c.write == QuitWrite::aFullDiskFreedMeanwhile) {
            ASSERT_TRUE(disk->fill(0));
            settings.setValue(UserProfile::customCategoriesKey, QString(6000, QLatin1Char('w')));
            settings.sync();
            ASSERT_TRUE(settings.trouble().contains(QStringLiteral("the disk is full")))
                << settings.trouble().toStdString();
            ASSERT_TRUE(contentOf(file) == typo) << "the file was not put back in its place";
            ASSERT_TRUE(disk->makeRoom());
        } else {
            settings.setValue(UserProfile::autoPasteKey, false);
        }
    }
    const QStringList kept = QDir(folder).entryList({QStringLiteral("Vellicot.json.unreadable-*")});
    ASSERT_EQ(kept.size(), 1) << "the quit's write did not set the file aside";
    EXPECT_TRUE(contentOf(folder + u'/' + kept.first()) == typo);

    {
        const Settings next(file);
        EXPECT_EQ(
            next.trouble(),
            QStringLiteral("Your settings file %1 changed while Vellicot last ran and could not be read "
                           "because of a mistake in it. It was moved to %2 in the same folder as Vellicot "
                           "quit, and that session's settings were written in its place; to use it again, "
                           "quit Vellicot, mend it and rename it Vellicot.json.")
                .arg(file, kept.first()));
        EXPECT_EQ(next.value(UserProfile::nameKey).toString(), QStringLiteral("Ada"));
    }
    const Settings afterThat(file);
    EXPECT_EQ(afterThat.trouble(), QString()) << "told again: " << afterThat.trouble().toStdString();
    EXPECT_FALSE(contentOf(file).contains("Vellicot last ran")) << contentOf(file).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsSetAsideAsItQuits,
    ::testing::Values(SetAsideAtQuitCase{"aChangeNotWrittenYet", QuitWrite::aChangeNotWrittenYet},
                      SetAsideAtQuitCase{"aFullDiskFreedMeanwhile", QuitWrite::aFullDiskFreedMeanwhile}),
    [](const ::testing::TestParamInfo<SetAsideAtQuitCase> &info) { return std::string(info.param.name); });

namespace {

// When the value written by hand comes: in the file Vellicot starts with, or while it runs.
enum class Written { beforeTheStart, whileItRuns };

struct UnreadValueCase
{
    const char *name;
    const char *key;
    const char *member; // the member's value as the user wrote it
    Written when;
    const char *example; // how the window says to write it
};

void PrintTo(const UnreadValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsValueWithoutItsType : public ::testing::TestWithParam<UnreadValueCase>
{
};

} // namespace

// A value written by hand without its type, as most people would write a feed
// ("vellicot.updateFeedURL": "https://..."), was deleted from the file by the next write with
// nothing said, and a name written so went with it. It stays in the file as the user wrote it,
// its setting has its default, and the window says which key and how to write it, once.
TEST_P(SettingsValueWithoutItsType, StaysInTheFileAndIsSaid)
{
    const UnreadValueCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vellicot.json"));
    const QString key = QString::fromLatin1(c.key);
    const QByteArray typed =
        R"({"onboardingComplete": {"bool": true}, "vellicot.userName": {"string": "Ada"}})";
    QJsonObject handWritten = QJsonDocument::fromJson(typed).object();
    const QJsonValue member = QJsonDocument::fromJson("[" + QByteArray(c.member) + "]").array().first();
    handWritten.insert(key, member);
    ASSERT_TRUE(write(file, c.when == Written::beforeTheStart ? QJsonDocument(handWritten).toJson() : typed));

    Settings settings(file);
    const UserProfile profile(settings);
    settings.sync();
    if (c.when == Written::whileItRuns) {
        ASSERT_TRUE(write(file, QJsonDocument(handWritten).toJson()));
    }
    QSignalSpy told(&settings, &Settings::troubleChanged);
    for (const bool autoPaste : {false, true}) {
        settings.setValue(UserProfile::autoPasteKey, autoPaste);
        settings.sync();
    }

    const QJsonObject inFile = QJsonDocument::fromJson(contentOf(file)).object();
    EXPECT_EQ(inFile.value(key), member) << contentOf(file).toStdString();
    EXPECT_EQ(inFile.value(UserProfile::autoPasteKey),
              QJsonValue(QJsonObject{{QStringLiteral("bool"), true}}));
    EXPECT_TRUE(inFile.value(QStringLiteral("onboardingComplete")).isObject());
    EXPECT_FALSE(settings.value(key).isValid());
    EXPECT_TRUE(settings.holdsUnreadValue(key));
    const QString trouble = settings.trouble();
    EXPECT_TRUE(trouble.startsWith(
        QStringLiteral(
            "Your settings file %1 holds a value for \"%2\" written in a form Vellicot does not read, "
            "so it uses that setting's default instead. It was left in the file as you wrote it;")
            .arg(file, key)))
        << trouble.toStdString();
    EXPECT_TRUE(trouble.contains(
        QStringLiteral("as \"%1\": %2, and restart Vellicot.").arg(key, QString::fromUtf8(c.example))))
        << trouble.toStdString();
    EXPECT_EQ(told.size(), c.when == Written::whileItRuns ? 1 : 0) << "said once, as it came";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsValueWithoutItsType,
    ::testing::Values(
        UnreadValueCase{"aFeedAtTheStart", "vellicot.updateFeedURL", R"("http://example.org/appcast.xml")",
                        Written::beforeTheStart, R"({"string": "http://example.org/appcast.xml"})"},
        UnreadValueCase{"aFeedWhileItRuns", "vellicot.updateFeedURL", R"("http://example.org/appcast.xml")",
                        Written::whileItRuns, R"({"string": "http://example.org/appcast.xml"})"},
        UnreadValueCase{"aNameWhileItRuns", "vellicot.userName", R"("Ada Lovelace")", Written::whileItRuns,
                        R"({"string": "Ada Lovelace"})"},
        // A built-in identifier is written in place of one that is missing: not over this one.
        UnreadValueCase{"aDefaultTemplateAtTheStart", "vellicot.defaultTemplateID",
                        R"("1C7E2F3A-0000-4000-8000-000000000001")", Written::beforeTheStart,
                        R"({"string": "1C7E2F3A-0000-4000-8000-000000000001"})"},
        UnreadValueCase{"aSwitchWithATypeOfItsOwn", "vellicot.recordShortcut.rightCommandEnabled",
                        R"({"boolean": true})", Written::whileItRuns,
                        R"({"string": "…"}, {"bool": true}, {"int": 30} or {"double": 6.5})"}),
    [](const ::testing::TestParamInfo<UnreadValueCase> &info) { return std::string(info.param.name); });

namespace {

// What the links at the settings file's place do.
enum class Loop { toItself, betweenTwo, madeWhileItRuns };

struct LoopCase
{
    const char *name;
    Loop loop;
    const char *says; // how the window begins
};

void PrintTo(const LoopCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsBehindALoopOfLinks : public ::testing::TestWithParam<LoopCase>
{
};

} // namespace

// The settings file is a link, or a chain of links, that comes back to itself: there is no file
// to read. The window said the file "could not be moved aside" and to "make it readable to you",
// neither true nor possible; a loop made while Vellicot ran was taken for a removed file and
// replaced by the write. It says what the links do and what the user can do, and the links stay
// as they are.
TEST_P(SettingsBehindALoopOfLinks, AreToldTrulyAndLeftAsTheyAre)
{
    const LoopCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vellicot/Vellicot.json"));
    const QString other = dir.filePath(QStringLiteral("dotfiles/Vellicot.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
    const auto makeLoop = [&] {
        if (c.loop == Loop::betweenTwo)
            return QFile::link(other, file) && QFile::link(file, other);
        return ::symlink("Vellicot.json", QFile::encodeName(file).constData()) == 0;
    };
    std::optional<Settings> settings;
    if (c.loop == Loop::madeWhileItRuns) {
        ASSERT_TRUE(write(file, R"({"vellicot.userName": {"string": "Ada"}})"));
        settings.emplace(file);
        ASSERT_TRUE(QFile::remove(file));
    }
    ASSERT_TRUE(makeLoop());
    if (!settings)
        settings.emplace(file);
    settings->setValue(UserProfile::autoPasteKey, false);
    settings->sync();

    const QString told = settings->trouble();
    EXPECT_TRUE(told.startsWith(QString::fromLatin1(c.says).arg(file))) << told.toStdString();
    EXPECT_TRUE(told.contains(
        QStringLiteral("It was left as it is, and the settings you change now last only until Vellicot "
                       "quits. To use it again, "
                       "make those links lead to the file that holds your settings and restart Vellicot.")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("moved aside"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("readable to you"))) << told.toStdString();
    EXPECT_FALSE(settings->value(UserProfile::autoPasteKey).toBool());
    EXPECT_EQ(QFile::symLinkTarget(file), c.loop == Loop::betweenTwo ? other : file);
    if (c.loop == Loop::betweenTwo) {
        EXPECT_EQ(QFile::symLinkTarget(other), file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsBehindALoopOfLinks,
    ::testing::Values(
        LoopCase{"aLinkToItself", Loop::toItself,
                 "Your settings file %1 could not be reached, because the links on the way to it "
                 "go round in a loop, so Vellicot started with its default settings."},
        LoopCase{"twoLinksToEachOther", Loop::betweenTwo,
                 "Your settings file %1 could not be reached, because the links on the way to it "
                 "go round in a loop, so Vellicot started with its default settings."},
        LoopCase{"aLoopMadeWhileItRuns", Loop::madeWhileItRuns,
                 "Your settings file %1 changed while Vellicot ran and could not be reached, "
                 "because the links on the way to it go round in a loop."}),
    [](const ::testing::TestParamInfo<LoopCase> &info) { return std::string(info.param.name); });

namespace {

struct NotYoursCase
{
    const char *name;
    // Otherwise only the settings file is another user's (readable to all, as a start with
    // sudo leaves it); the folder is the user's.
    bool folderToo;
    const char *says; // %1 the file, %2 its folder
};

void PrintTo(const NotYoursCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsTheUserMayNotChange : public ::testing::TestWithParam<NotYoursCase>
{
};

} // namespace

// The settings file, or its folder, belongs to another user (a start with sudo): it is read,
// but no write gets through. The window said the changes are saved "once the file can be
// written", which the user cannot bring about; it says whose it is and that an administrator
// can give it to them.
TEST_P(SettingsTheUserMayNotChange, IsAnsweredWithWhatTheUserCanDo)
{
    const NotYoursCase &c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a file another user's";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellicot"));
    const QString file = folder + QStringLiteral("/Vellicot.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(write(file, R"({"vellicot.userName": {"string": "Ada"}})"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QStringList own{dir.path()};
    if (!c.folderToo)
        own.append(folder);
    const AsAnOrdinaryUser user(own);
    ASSERT_TRUE(user.isReady());

    Settings settings(file);
    EXPECT_EQ(settings.value(UserProfile::nameKey).toString(), QStringLiteral("Ada"));
    settings.setValue(UserProfile::autoPasteKey, false);
    settings.sync();

    const QString told = settings.trouble();
    EXPECT_TRUE(told.startsWith(QString::fromLatin1(c.says)
                                    .replace(QStringLiteral("%1"), file)
                                    .replace(QStringLiteral("%2"), folder)))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("once the file can be written"))) << told.toStdString();
    EXPECT_TRUE(Settings::peek(file, UserProfile::autoPasteKey).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsTheUserMayNotChange,
    ::testing::Values(
        NotYoursCase{"anotherUsersFile", false,
                     "Your settings could not be saved to %1: it belongs to root, and you are not "
                     "allowed to change it. The settings you change now last only until Vellicot "
                     "quits; have an administrator make the file yours, and they are saved with "
                     "the next change."},
        NotYoursCase{"anotherUsersFolder", true,
                     "Your settings could not be saved to %1: the folder %2 belongs to root, and "
                     "you are not allowed to change it. The settings you change now last only "
                     "until Vellicot quits; have an administrator make the folder and the settings "
                     "file in it yours, and they are saved with the next change."}),
    [](const ::testing::TestParamInfo<NotYoursCase> &info) { return std::string(info.param.name); });

namespace {

struct ReadInCase
{
    const char *name;
    const char *key;
    const char *member; // as the user writes it; none: the member removed
    std::function<QVariant(const UserProfile &)> shown;
    void (UserProfile::*changed)();
    QVariant expected;
};

void PrintTo(const ReadInCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProfileEditedByHand : public ::testing::TestWithParam<ReadInCase>
{
};

} // namespace

// The user edits the settings file by hand while Vellicot runs; the next write reads the edit
// in and keeps it, but the profile went on with the values it had read at the start: the window
// showed the old name and Right Super switch until a restart, and the next assignment of either
// wrote the old one back. The profile follows what was read in, and tells it once.
TEST_P(ProfileEditedByHand, FollowsWhatTheNextWriteReadsIn)
{
    const ReadInCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vellicot.json"));
    ASSERT_TRUE(write(file, R"({"vellicot.userName": {"string": "Ada"}, "vellicot.autoPaste": {"bool": false},
        "vellicot.recordShortcut.rightCommandEnabled": {"bool": false}})"));
    Settings settings(file);
    UserProfile profile(settings);
    settings.sync();
    QJsonObject edited = QJsonDocument::fromJson(contentOf(file)).object();
    if (c.member)
        edited.insert(QString::fromLatin1(c.key), QJsonDocument::fromJson(c.member).object());
    else
        edited.remove(QString::fromLatin1(c.key));
    ASSERT_TRUE(write(file, QJsonDocument(edited).toJson()));
    QSignalSpy changed(&profile, c.changed);

    profile.setMaxRecordingMinutes(12);
    settings.sync();

    EXPECT_EQ(c.shown(profile), c.expected);
    EXPECT_EQ(changed.size(), 1);
    Settings next(file);
    const UserProfile nextStart(next);
    EXPECT_EQ(c.shown(nextStart), c.expected) << "the file holds what the profile shows";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ProfileEditedByHand,
    ::testing::Values(
        ReadInCase{"aName", "vellicot.userName", R"({"string": "Ada Lovelace"})",
                   [](const UserProfile &p) { return QVariant(p.name()); }, &UserProfile::nameChanged,
                   QStringLiteral("Ada Lovelace")},
        ReadInCase{"theRightSuperSwitch", "vellicot.recordShortcut.rightCommandEnabled", R"({"bool": true})",
                   [](const UserProfile &p) { return QVariant(p.rightCommandShortcutEnabled()); },
                   &UserProfile::rightCommandShortcutEnabledChanged, true},
        ReadInCase{"aRemovedSwitch", "vellicot.autoPaste", nullptr,
                   [](const UserProfile &p) { return QVariant(p.autoPaste()); },
                   &UserProfile::autoPasteChanged, true}),
    [](const ::testing::TestParamInfo<ReadInCase> &info) { return std::string(info.param.name); });
