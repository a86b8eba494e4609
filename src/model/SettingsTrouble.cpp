#include "model/SettingsTrouble.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace SettingsTrouble {

namespace {

using Kind = Unreadable::Kind;

QString shown(const QString &path)
{
    const QString home = QDir::homePath();
    if (home.size() > 1 && path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// The file the user edits: behind a link, the one it names.
QString shownFile(const QString &file, const QString &linkTarget)
{
    if (linkTarget.isEmpty())
        return shown(file);
    return QStringLiteral("%1 (linked from %2)").arg(shown(linkTarget), shown(file));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The end of the window's first sentence.
QString said(const Unreadable &why)
{
    switch (why.kind) {
    case Kind::notAFile:
    case Kind::tooLarge:
        return why.refusal;
    case Kind::cannotOpen:
        if (why.error == EACCES || why.error == EPERM)
            return QStringLiteral("could not be read because you are not allowed to read it");
        return QStringLiteral("could not be read (%1)").arg(errorText(why.error));
    case Kind::mistake:
        break;
    }
    return QStringLiteral("could not be read because of a mistake in it");
}

// What the user does to the file to have it read again.
QString mend(const Unreadable &why)
{
    switch (why.kind) {
    case Kind::notAFile:
        return QStringLiteral("replace it with a settings file");
    case Kind::tooLarge:
        return QStringLiteral("make it smaller");
    case Kind::cannotOpen:
        // The rights of another user's file are not the user's to change.
        if (!why.owner.isEmpty())
            return QStringLiteral("have an administrator make it yours (it belongs to %1)").arg(why.owner);
        return QStringLiteral("make it readable to you");
    case Kind::mistake:
        break;
    }
    return QStringLiteral("mend it");
}

QString whatHappened(const QString &file, const Unreadable &why, When when)
{
    if (when == When::atStart)
        return QStringLiteral("Your settings file %1 %2, so Vellicot started with its default settings.")
            .arg(shown(file), said(why));
    return QStringLiteral("Your settings file %1 changed while Vellicot ran and %2.")
        .arg(shown(file), said(why));
}

// What becomes of the settings changed from now on, and what the user can do about it.
QString untilWritten(Unwritable why)
{
    switch (why) {
    case Unwritable::diskFull:
        return QStringLiteral(" Free some space on that disk; the settings you change now are saved with the "
                              "next change, or as "
                              "Vellicot quits, once there is room, and are lost if there is none by then.");
    case Unwritable::fileSizeLimit:
        // The limit is the process's own, set as it was started: it lasts as long as Vellicot.
        return QStringLiteral(
            " The settings you change now last only until Vellicot quits; to keep settings this large, start "
            "Vellicot without that limit.");
    case Unwritable::unknown:
    case Unwritable::folderMissing:
    case Unwritable::folderReadOnly:
    case Unwritable::fileReadOnly:
        break;
    }
    return QStringLiteral(
        " The settings you change now last only until Vellicot quits; they are saved with the next change "
        "once the file can be written.");
}

} // namespace

QString Unreadable::logged() const
{
    switch (kind) {
    case Kind::notAFile:
    case Kind::tooLarge:
        return refusal;
    case Kind::cannotOpen:
        return QStringLiteral("could not be opened (%1)").arg(errorText(error));
    case Kind::mistake:
        break;
    }
    return QStringLiteral("could not be read");
}

QString setAside(const QString &file, const Unreadable &why, When when, const QString &aside)
{
    const QString name = QFileInfo(aside).fileName();
    const QString fileName = QFileInfo(file).fileName();
    if (when == When::atStart && why.kind == Kind::mistake)
        return whatHappened(file, why, when) +
            QStringLiteral(
                " What it held was kept as %1 in the same folder; to use it again, quit Vellicot, mend "
                "that copy and rename it %2.")
                .arg(name, fileName);
    QString text =
        whatHappened(file, why, when) + QStringLiteral(" It was moved to %1 in the same folder").arg(name);
    if (when == When::whileRunning)
        text += QStringLiteral(", and this session's settings were written in its place");
    // Nothing of the user's settings can be in it: what is left to do is to set them again and
    // to remove what was moved.
    if (why.kind == Kind::notAFile && when == When::atStart)
        return text +
            QStringLiteral(
                ", and your settings are now kept in a new file in its place: choose them again, and "
                "delete %1 once you no longer need it.")
                .arg(name);
    if (why.kind == Kind::notAFile)
        return text + QStringLiteral("; delete %1 once you no longer need it.").arg(name);
    return text +
        QStringLiteral("; to use it again, quit Vellicot, %1 and rename it %2.").arg(mend(why), fileName);
}

QString leftAlone(const QString &file, const Unreadable &why, When when, const QString &linkTarget)
{
    QString how;
    if (!linkTarget.isEmpty())
        how = QStringLiteral("It is a link to %1, which was left as it is").arg(shown(linkTarget));
    else if (when == When::atStart && why.kind == Kind::mistake)
        how = QStringLiteral("No copy of it could be kept, so it was left as it is");
    else
        how = QStringLiteral("It could not be moved aside, so it was left as it is");
    return whatHappened(file, why, when) + QLatin1Char(' ') + how +
        QStringLiteral(
            ", and the settings you change now last only until Vellicot quits. To use it again, %1 "
            "and restart Vellicot.")
            .arg(mend(why));
}

QString removed(const QString &file, const QString &linkTarget)
{
    return QStringLiteral(
               "Your settings file %1 was removed while Vellicot ran; this session's settings were "
               "written to it again.")
        .arg(shownFile(file, linkTarget));
}

QString emptied(const QString &file, const QString &linkTarget)
{
    return QStringLiteral(
               "Your settings file %1 was emptied while Vellicot ran; this session's settings were "
               "written to it again.")
        .arg(shownFile(file, linkTarget));
}

QString because(Unwritable why, const QString &folder)
{
    switch (why) {
    case Unwritable::folderMissing:
        return QStringLiteral(": the folder %1 does not exist").arg(shown(folder));
    case Unwritable::folderReadOnly:
        return QStringLiteral(": the folder %1 is read-only").arg(shown(folder));
    case Unwritable::fileReadOnly:
        return QStringLiteral(": you are not allowed to change it");
    case Unwritable::diskFull:
        return QStringLiteral(": the disk is full");
    case Unwritable::fileSizeLimit:
        return QStringLiteral(": it would be larger than the file-size limit Vellicot was started with");
    case Unwritable::unknown:
        break;
    }
    return {};
}

QString unwritten(const QString &file, const QString &linkTarget, Unwritable why, const QString &folder,
                  bool fileThere)
{
    if (why == Unwritable::diskFull)
        return QStringLiteral("The disk is full: your settings could not be saved to %1%2.")
                   .arg(shownFile(file, linkTarget),
                        fileThere ? QStringLiteral(", which still holds what it held") : QString()) +
            untilWritten(why);
    return QStringLiteral("Your settings could not be saved to %1%2.")
               .arg(shownFile(file, linkTarget), because(why, folder)) +
        untilWritten(why);
}

QString notWrittenAgain(const QString &file, const QString &linkTarget, bool emptied, Unwritable why,
                        const QString &folder)
{
    return QStringLiteral(
               "Your settings file %1 was %2 while Vellicot ran, and this session's settings could not be "
               "written to it again%3.")
               .arg(shownFile(file, linkTarget),
                    emptied ? QStringLiteral("emptied") : QStringLiteral("removed"), because(why, folder)) +
        untilWritten(why);
}

QString notReplaced(const QString &file, const Unreadable &why, const QString &aside, Unwritable unwritable,
                    const QString &folder)
{
    const QString where = aside.isEmpty()
        ? QStringLiteral("It was left as it is, since")
        : QStringLiteral("It was moved to %1 in the same folder, but").arg(QFileInfo(aside).fileName());
    return whatHappened(file, why, When::whileRunning) +
        QStringLiteral(" %1 this session's settings could not be saved in its place%2.")
            .arg(where, because(unwritable, folder)) +
        untilWritten(unwritable);
}

} // namespace SettingsTrouble
