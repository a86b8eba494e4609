/*
 * Renders the detail pane in a series of states and saves each one as a PNG, once in the light
 * appearance and once in the dark. The fixture runs the base setup and make(), then creates the
 * shots folder. shoot() builds a fresh pane for each appearance, lets a callback put the pane into
 * its state, waits for pending events, and grabs the result. The one test stores every note it
 * needs first, then shoots each state. It finishes by setting the appearance back to "system".
 */
#include "app/AppStateFixture.h"

#include "app/Appearance.h"
#include "model/Settings.h"
#include "services/text/RichTextDocument.h"
#include "services/text/RtfWriter.h"
#include "storage/NoteStore.h"
#include "views/detail/DetailActionBar.h"
#include "views/detail/EditForm.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/TaskCheckRow.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/VellicotDetailPane.h"

#include "WaitUntil.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each state of the pane, light and dark, as pictures under build/shots/ to look at.
class DetailShots : public AppStateFixture
{
protected:
    void SetUp() override
    {
        // The base fixture's setup has to run before make(), and both run before any picture is
        // taken.
        AppStateFixture::SetUp();
        make();
        // mkpath creates any missing parent folders and also succeeds when the folder already
        // exists, so the later save() calls do not fail for lack of a folder.
        QDir().mkpath(shotsDir());
    }

    // VELLICOT_BINARY_DIR is pasted in front of the literal at compile time; the trailing slash
    // lets callers append a bare file name.
    static QString shotsDir() { return QStringLiteral(VELLICOT_BINARY_DIR "/shots/"); }

    // Every note starts from the same creation time, duration and category, so the pictures differ
    // only in what each state changes. Each call gets a new id, so notes built from it never share
    // one when stored.
    static Note baseNote()
    {
        Note note;
        note.id = QUuid::createUuid();
        note.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::LocalTime);
        note.durationSeconds = 125;
        note.category = NoteCategory::meeting;
        note.audioURL = QUrl::fromLocalFile(u"/tmp/none.caf"_s);
        return note;
    }

    // Output files are named detail-<name>-light.png and detail-<name>-dark.png; the pane is
    // 760x720 unless a size is given.
    void shoot(const QString &name, const std::function<void(VellicotDetailPane &)> &arrange,
               QSize size = QSize(760, 720))
    {
        // The appearance is set before the pane is constructed, so each pass builds a pane that
        // already uses that appearance.
        for (const bool dark : {false, true}) {
            Settings::shared().setValue(Appearance::appearanceKey, dark ? u"dark"_s : u"light"_s);
            // The pane is local to the pass and is destroyed before the next appearance is set.
            VellicotDetailPane pane(*app);
            pane.resize(size);
            pane.show();
            arrange(pane);
            // The short wait and the event pass let queued layout and paint work run, so grab()
            // captures the pane as it settled after arrange.
            QTest::qWait(50);
            QCoreApplication::processEvents();
            const QString file = shotsDir() + u"detail-"_s + name + (dark ? u"-dark.png"_s : u"-light.png"_s);
            // EXPECT rather than ASSERT: a failed save reports its path and the remaining shots
            // are still taken.
            EXPECT_TRUE(pane.grab().save(file)) << file.toStdString();
        }
    }
};

} // namespace

TEST_F(DetailShots, EachStateLightAndDark)
{
    Note plain = baseNote();
    plain.title = u"Launch review"_s;
    plain.transcriptRaw = u"um so I think we should uh ship the beta on Friday and and tell the team"_s;
    plain.transcriptClean = u"So I think we should ship the beta on Friday and tell the team."_s;
    // storeNote returns the stored form of the note, which replaces the local copy so setNote gets
    // the stored version.
    plain = storeNote(plain);

    Note rich = baseNote();
    rich.title = u"Weekly plan"_s;
    rich.category = NoteCategory::idea;
    rich.transcriptRaw = u"weekly plan water the plants gently call the plumber buy milk"_s;
    rich.transcriptClean = u"Weekly plan\nWater the plants gently.\n• Call the plumber\n• Buy milk"_s;
    // The rich note carries an RTF version of its clean transcript: a large bold heading, an
    // italic word and a bold word.
    RichTextFormat heading;
    heading.pointSize = RichTextFormat::headingSize;
    heading.bold = true;
    RichTextFormat bold;
    bold.bold = true;
    RichTextFormat italic;
    italic.italic = true;
    RichTextDocument document;
    document.appendText(u"Weekly plan"_s, heading);
    document.appendParagraph();
    document.appendText(u"Water the plants "_s, RichTextFormat{});
    document.appendText(u"gently"_s, italic);
    document.appendText(u", it is "_s, RichTextFormat{});
    document.appendText(u"important"_s, bold);
    document.appendText(u"."_s, RichTextFormat{});
    document.appendParagraph();
    document.appendText(u"• Call the plumber"_s, RichTextFormat{});
    document.appendParagraph();
    document.appendText(u"• Buy milk"_s, RichTextFormat{});
    rich.formattedTranscriptData = RtfWriter::write(document);
    rich = storeNote(rich);

    Note tasks = baseNote();
    tasks.category = NoteCategory::task;
    tasks.transcriptRaw =
        u"call Anna about the contract. buy milk on the way home! book the flights to Lisbon"_s;
    tasks.transcriptClean =
        u"Call Anna about the contract. Buy milk on the way home! Book the flights to Lisbon."_s;
    tasks = storeNote(tasks);

    Note combined = baseNote();
    combined.title = u"Combined: standup notes"_s;
    // The combined note has no audio of its own and exactly one source recording.
    combined.audioURL.reset();
    combined.transcriptRaw = u"first part second part"_s;
    combined.transcriptClean = u"## Standup\n\nFirst part.\n\nSecond part."_s;
    combined.sourceRecordings = {{QUuid::createUuid(), QUuid::createUuid(), u"first"_s, combined.createdAt,
                                  30, QUrl::fromLocalFile(u"/tmp/a.caf"_s), u"First part."_s}};
    combined = storeNote(combined);

    Note written = baseNote();
    written.title = u"Bug report"_s;
    written.transcriptRaw = u"Bug: 3 things break when the export runs"_s;
    // The clean text holds markdown-like markers (**, *, a leading "1.") and characters such as >
    // and -.
    written.transcriptClean = u"**Bug:** 3 things break when the export runs - 1. it stalls > 2 s *twice*"_s;
    written = storeNote(written);

    Note longNote = baseNote();
    longNote.title = u"Two-hour planning session"_s;
    QString words;
    const QString sentence = u"We went through the roadmap, um, item by item and agreed on the owners. "_s;
    // The sentence is 72 characters long, so whole sentences are appended until the text reaches
    // at least 30000 characters: 417 of them, 30024 characters in all.
    while (words.size() < 30000)
        words += sentence;
    longNote.transcriptRaw = words;
    // replace() runs on a copy, so words stays the raw text, and each sentence loses its "um, " in
    // the clean version.
    longNote.transcriptClean = QString(words).replace(u"um, "_s, QString());
    longNote = storeNote(longNote);

    // A task that is one long link, in a narrow pane, the keyboard on the row below it.
    Note linkTasks = baseNote();
    linkTasks.category = NoteCategory::task;
    QString link = u"http://localhost:8080/shared/"_s;
    // Two characters are added per pass, a digit and then one of x, K, q in turn, starting from a
    // 29-character prefix. The loop stops after 136 passes, at 301 characters.
    for (int i = 0; link.size() < 300; ++i)
        link += QString::number(i % 10) + u"xKq"_s.at(i % 3);
    linkTasks.transcriptRaw = u"Open "_s + link + u" and read it. Call Anna about the contract."_s;
    linkTasks.transcriptClean = linkTasks.transcriptRaw;
    linkTasks = storeNote(linkTasks);

    const CustomCategory followUps{QUuid::createUuid(), u"Customer follow-ups and renewals"_s,
                                   u"person.2.fill"_s, u"aa3377"_s};
    // The custom category is registered on the profile before the note that refers to it by id is
    // stored and shown.
    app->profile().setCustomCategories({followUps});
    Note followUp = baseNote();
    followUp.title = u"Renewals"_s;
    followUp.customCategoryId = followUps.id;
    followUp.transcriptRaw = u"Ask the three customers whose contracts end in April what they need."_s;
    followUp.transcriptClean = followUp.transcriptRaw;
    followUp = storeNote(followUp);

    // No note is set, so this shows the pane with nothing selected.
    shoot(u"empty"_s, [](VellicotDetailPane &) {});
    shoot(u"reading-as-written"_s, [&](VellicotDetailPane &pane) { pane.setNote(written); });
    shoot(u"reading-long"_s, [&](VellicotDetailPane &pane) { pane.setNote(longNote); });
    shoot(u"reading"_s, [&](VellicotDetailPane &pane) { pane.setNote(plain); });
    shoot(u"reading-rich"_s, [&](VellicotDetailPane &pane) { pane.setNote(rich); });
    shoot(u"reading-tasks"_s, [&](VellicotDetailPane &pane) { pane.setNote(tasks); });
    shoot(u"reading-combined"_s, [&](VellicotDetailPane &pane) { pane.setNote(combined); });
    shoot(
        u"compact"_s, [&](VellicotDetailPane &pane) { pane.setNote(plain); }, QSize(480, 560));
    shoot(
        u"reading-tasks-link-from-the-keyboard"_s,
        [&](VellicotDetailPane &pane) {
            pane.setNote(linkTasks);
            // The pane must be the active window for setFocus and the Tab key to reach its rows.
            QApplication::setActiveWindow(&pane);
            // An ASSERT inside the lambda returns only from the lambda, so shoot still saves the
            // picture after a failure.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
            const QList<TaskCheckRow *> rows = pane.transcriptCard()->taskRows();
            // Two rows are expected, one for each sentence of the link note's transcript.
            ASSERT_EQ(rows.size(), 2);
            rows[0]->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(rows[0], Qt::Key_Tab);
        },
        QSize(420, 640));
    // Too narrow for the category menu beside the duration: "More" offers the categories.
    shoot(
        u"compact-long-category"_s, [&](VellicotDetailPane &pane) { pane.setNote(followUp); },
        QSize(330, 560));
    // A menu is not part of pane.grab(), so the More menu and its categories submenu are filled
    // into a standalone QMenu and grabbed on their own in both appearances.
    for (const bool dark : {false, true}) {
        Settings::shared().setValue(Appearance::appearanceKey, dark ? u"dark"_s : u"light"_s);
        VellicotDetailPane pane(*app);
        pane.resize(330, 560);
        pane.show();
        pane.setNote(followUp);
        QCoreApplication::processEvents();
        QMenu more;
        // fillMoreMenu fills the menu without showing it; the submenu is found by its object name,
        // "categories".
        pane.actionBar()->fillMoreMenu(more);
        auto *categories = more.findChild<QMenu *>(u"categories"_s);
        ASSERT_TRUE(categories);
        const QString look = dark ? u"-dark.png"_s : u"-light.png"_s;
        const std::pair<QMenu *, QString> menus[] = {{&more, u"more-menu"_s},
                                                     {categories, u"more-menu-categories"_s}};
        for (const auto &[menu, name] : menus) {
            // adjustSize gives the unshown menu the size of its items, so grab() has something to
            // draw.
            menu->adjustSize();
            const QString file = shotsDir() + u"detail-"_s + name + look;
            EXPECT_TRUE(menu->grab().save(file)) << file.toStdString();
        }
    }
    // Where the wide row first fits, the title block has given way to it; a little wider, the
    // title shows again, cut short.
    for (const int width : {600, 640, 700})
        shoot(
            u"wide-row-%1"_s.arg(width), [&](VellicotDetailPane &pane) { pane.setNote(longNote); },
            QSize(width, 560));
    shoot(u"edit"_s, [&](VellicotDetailPane &pane) {
        pane.setNote(rich);
        pane.beginEditing();
    });
    shoot(u"edit-plain"_s, [&](VellicotDetailPane &pane) {
        pane.setNote(tasks);
        pane.beginEditing();
    });
    shoot(u"badge"_s, [&](VellicotDetailPane &pane) {
        pane.setNote(plain);
        pane.showScreenshotFeedback();
        QTest::qWait(300); // until it has slid in
    });
    shoot(u"error"_s, [&](VellicotDetailPane &pane) {
        pane.setNote(plain);
        // The chooser returns a path inside a folder that is missing, so the export fails and its
        // error text is shown. waitUntil polls for that text for up to 3000 ms.
        pane.setExportFileChooser([](const QString &) { return u"/nonexistent/folder/x.md"_s; });
        pane.exportMarkdown();
        waitUntil([&] { return !pane.errorText().isEmpty(); }, 3000);
    });
    shoot(u"edit-unreadable-picture"_s, [&](VellicotDetailPane &pane) {
        pane.setNote(plain);
        pane.beginEditing();
        // The bytes are not image data, so the pane's handling of unreadable pictures sets the
        // error text.
        pane.handleImageSources({ImageSource{QByteArrayLiteral("not a picture"), {}, {}}});
        waitUntil([&] { return !pane.errorText().isEmpty(); }, 3000);
    });
    // Puts the appearance back to "system" so later tests do not start in whichever look was set
    // last.
    Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
}
