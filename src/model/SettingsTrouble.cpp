#include "model/SettingsTrouble.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cmath>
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

// How a member written by hand looks with its type: "key": {"string": "value"}, with the
// user's own value where it is a plain one (shortened: it may be anything), else the forms.
QString typedExample(const QString &key, const QJsonValue &written)
{
    constexpr qsizetype longestShown = 60;
    QString type;
    QJsonValue value = written;
    if (written.isString()) {
        type = QStringLiteral("string");
        if (written.toString().size() > longestShown)
            value = written.toString().left(longestShown) + QStringLiteral("\u2026");
    } else if (written.isBool()) {
        type = QStringLiteral("bool");
    } else if (written.isDouble()) {
        const double number = written.toDouble();
        type = number == std::trunc(number) ? QStringLiteral("int") : QStringLiteral("double");
    }
    const QString quotedKey =
        QString::fromUtf8(QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact));
    const QString name = quotedKey.mid(1, quotedKey.size() - 2);
    if (type.isEmpty())
        return QStringLiteral(
                   "%1: {\"string\": \"\u2026\"}, {\"bool\": true}, {\"int\": 30} or {\"double\": 6.5}")
            .arg(name);
    const QString shownValue =
        QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    return QStringLiteral("%1: {\"%2\": %3}").arg(name, type, shownValue);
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
    case Kind::linkLoop:
        return QStringLiteral("could not be reached, because the links on the way to it %1").arg(why.refusal);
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
    case Kind::linkLoop:
        // Nothing was read or moved: the links are the user's, and only they know where the
        // settings are meant to be.
        return QStringLiteral("make those links lead to the file that holds your settings");
    case Kind::mistake:
        break;
    }
    return QStringLiteral("mend it");
}

QString whatHappened(const QString &file, const Unreadable &why, When when)
{
    switch (when) {
    case When::atStart:
        return QStringLiteral("Your settings file %1 %2, so Vellicot started with its default settings.")
            .arg(shown(file), said(why));
    case When::atLastQuit:
        return QStringLiteral("Your settings file %1 changed while Vellicot last ran and %2.")
            .arg(shown(file), said(why));
    case When::whileRunning:
        break;
    }
    return QStringLiteral("Your settings file %1 changed while Vellicot ran and %2.")
        .arg(shown(file), said(why));
}

// What becomes of the settings changed from now on, and what the user can do about it.
QString untilWritten(Unwritable why, const QString &owner)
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
    case Unwritable::folderReadOnly:
    case Unwritable::fileReadOnly:
        // Another user's rights are not the user's to change: waiting for the file to become
        // writable would be waiting for ever.
        if (!owner.isEmpty())
            return QStringLiteral(
                       " The settings you change now last only until Vellicot quits; have an administrator "
                       "make the %1 yours, and they are saved with the next change.")
                .arg(why == Unwritable::fileReadOnly ? QStringLiteral("file")
                                                     : QStringLiteral("folder and the settings file in it"));
        break;
    case Unwritable::unknown:
    case Unwritable::folderMissing:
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
    case Kind::linkLoop:
        return QStringLiteral("could not be reached (the links on the way to it %1)").arg(refusal);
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
    if (when == When::atLastQuit)
        text += QStringLiteral(" as Vellicot quit, and that session's settings were written in its place");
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
    if (why.kind == Kind::linkLoop) // the links lead nowhere to name
        how = QStringLiteral("It was left as it is");
    else if (!linkTarget.isEmpty())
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

QString because(Unwritable why, const QString &folder, const QString &owner)
{
    switch (why) {
    case Unwritable::folderMissing:
        return QStringLiteral(": the folder %1 does not exist").arg(shown(folder));
    case Unwritable::folderReadOnly:
        if (!owner.isEmpty())
            return QStringLiteral(": the folder %1 belongs to %2, and you are not allowed to change it")
                .arg(shown(folder), owner);
        return QStringLiteral(": the folder %1 is read-only").arg(shown(folder));
    case Unwritable::fileReadOnly:
        if (!owner.isEmpty())
            return QStringLiteral(": it belongs to %1, and you are not allowed to change it").arg(owner);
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
                  bool fileThere, const QString &owner)
{
    if (why == Unwritable::diskFull)
        return QStringLiteral("The disk is full: your settings could not be saved to %1%2.")
                   .arg(shownFile(file, linkTarget),
                        fileThere ? QStringLiteral(", which still holds what it held") : QString()) +
            untilWritten(why, owner);
    return QStringLiteral("Your settings could not be saved to %1%2.")
               .arg(shownFile(file, linkTarget), because(why, folder, owner)) +
        untilWritten(why, owner);
}

QString notWrittenAgain(const QString &file, const QString &linkTarget, bool emptied, Unwritable why,
                        const QString &folder, const QString &owner)
{
    return QStringLiteral(
               "Your settings file %1 was %2 while Vellicot ran, and this session's settings could not be "
               "written to it again%3.")
               .arg(shownFile(file, linkTarget),
                    emptied ? QStringLiteral("emptied") : QStringLiteral("removed"),
                    because(why, folder, owner)) +
        untilWritten(why, owner);
}

QString notReplaced(const QString &file, const Unreadable &why, const QString &aside, Unwritable unwritable,
                    const QString &folder, const QString &owner)
{
    const QString where = aside.isEmpty()
        ? QStringLiteral("It was left as it is, since")
        : QStringLiteral("It was moved to %1 in the same folder, but").arg(QFileInfo(aside).fileName());
    return whatHappened(file, why, When::whileRunning) +
        QStringLiteral(" %1 this session's settings could not be saved in its place%2.")
            .arg(where, because(unwritable, folder, owner)) +
        untilWritten(unwritable, owner);
}

QString unreadValues(const QString &file, const QString &linkTarget,
                     const QList<QPair<QString, QJsonValue>> &members)
{
    QStringList keys;
    for (const auto &member : members)
        keys.append(QLatin1Char('"') + member.first + QLatin1Char('"'));
    const QString example = typedExample(members.first().first, members.first().second);
    if (keys.size() == 1)
        return QStringLiteral(
                   "Your settings file %1 holds a value for %2 written in a form Vellicot does not read, so "
                   "it uses that setting's default instead. It was left in the file as you wrote it; to use "
                   "it, write it with its type, as %3, and restart Vellicot.")
            .arg(shownFile(file, linkTarget), keys.first(), example);
    const QString last = keys.takeLast();
    return QStringLiteral(
               "Your settings file %1 holds values for %2 and %3 written in a form Vellicot does not read, "
               "so it uses those settings' defaults instead. They were left in the file as you wrote them; "
               "to use them, write each with its type, as %4, and restart Vellicot.")
        .arg(shownFile(file, linkTarget), keys.join(QStringLiteral(", ")), last, example);
}

} // namespace SettingsTrouble
