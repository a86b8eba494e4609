#pragma once

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// What the window says of a trouble with the settings file: what happened to it, naming it and
// the copy kept, and what the user can do. Nobody reads a desktop program's error output, and
// a start with the defaults looks just like a first start: these texts are how the user learns
// that the settings were not theirs. Paths under the home folder are written from "~".
namespace SettingsTrouble {

// Why a settings file cannot be read.
struct Unreadable
{
    enum class Kind {
        notAFile,   // a FIFO, a folder, a device: never opened
        tooLarge,   // a file far larger than any settings file: never read, so it may hold them
        cannotOpen, // no right to read it, or the read failed
        mistake,    // read, but it holds no settings (a typing mistake in it)
        linkLoop    // the links on the way to it go round in a loop: there is no file to read
    };
    Kind kind;
    // notAFile, tooLarge: the end of a sentence, as RegularFile::refusal says it ("is a FIFO,
    // not a file"). linkLoop: what the links do ("go round in a loop").
    QString refusal{};
    // cannotOpen: the errno of the failed open or read.
    int error = 0;
    // cannotOpen: the user the file belongs to when it is not the user's own: only an
    // administrator can give it to them. Empty when it is theirs.
    QString owner{};

    // The end of a logged warning's sentence: "is a FIFO, not a file", "could not be read".
    QString logged() const;
};

// Whether the file was found so when the settings were opened, at a later write, or at the
// write as Vellicot last quit (told at the next start).
enum class When { atStart, whileRunning, atLastQuit };

// The file was moved aside (a mistake at the start: copied aside) under the name aside,
// beside it.
QString setAside(const QString &file, const Unreadable &why, When when, const QString &aside);
// The file was left as it is: it is a link to linkTarget (empty: it could not be moved or
// copied aside), and this session's settings last until the program ends.
QString leftAlone(const QString &file, const Unreadable &why, When when, const QString &linkTarget);
// The file (or, behind a link, the file it names) was removed or emptied while the program
// ran, and this session's settings were written to it again.
QString removed(const QString &file, const QString &linkTarget);
QString emptied(const QString &file, const QString &linkTarget);
// Why a write did not reach the file, as far as can be told.
enum class Unwritable { unknown, folderMissing, folderReadOnly, fileReadOnly, diskFull, fileSizeLimit };

// The end of a sentence that says why, as ": the folder … is read-only"; empty when unknown.
// owner: for folderReadOnly and fileReadOnly, the user the folder or the file belongs to when
// it is not the user's own: only an administrator can give it to them.
QString because(Unwritable why, const QString &folder, const QString &owner = {});

// A write did not reach the file (a link to linkTarget when that is not empty), which is in
// folder. fileThere: the file is there, as it was before the write; otherwise there is none.
QString unwritten(const QString &file, const QString &linkTarget, Unwritable why, const QString &folder,
                  bool fileThere, const QString &owner = {});
// The file was removed (or emptied) while the program ran, and the write that was to hold this
// session's settings did not reach it.
QString notWrittenAgain(const QString &file, const QString &linkTarget, bool emptied, Unwritable why,
                        const QString &folder, const QString &owner = {});
// The file changed while the program ran and could not be read; it was moved aside, but the
// write that was to take its place did not get through. It went back in its place, or, when
// something else took that meanwhile, it stays under the name aside.
QString notReplaced(const QString &file, const Unreadable &why, const QString &aside, Unwritable unwritable,
                    const QString &folder, const QString &owner = {});

// The file holds members written in no form the settings read (each key with what it holds):
// they stay in the file as written, and their settings have their defaults.
QString unreadValues(const QString &file, const QString &linkTarget,
                     const QList<QPair<QString, QJsonValue>> &members);

} // namespace SettingsTrouble
