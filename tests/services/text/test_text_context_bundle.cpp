/*
 * Tests ContextBundle::render, which turns a Note into Markdown. The output is a bold "Voice note"
 * header with a locale-formatted date, a blank line, the noise-stripped transcript, and, when any
 * screenshot file exists, a screenshot section with each image inlined as a base64 PNG data URL.
 * The fixture builds notes with a fixed date and writes screenshot files into a temporary folder.
 */
#include "services/text/ContextBundle.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unicode/locid.h>

namespace {

class ContextBundleTest : public testing::Test
{
protected:
    Note note(const QString &clean, const QString &raw = QString())
    {
        Note n;
        n.id = QUuid::createUuid();
        // A fixed date and time make the rendered header date predictable across runs.
        n.createdAt = QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC);
        n.transcriptClean = clean;
        n.transcriptRaw = raw;
        return n;
    }

    // With null content no file is written, so the screenshot points at a path that does not
    // exist.
    NoteScreenshot screenshot(const QString &name, const QByteArray *content)
    {
        const QString path = m_dir.filePath(name);
        if (content) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*content);
        }
        return NoteScreenshot{QUuid::createUuid(), QUuid::createUuid(), QUrl::fromLocalFile(path), 0};
    }

    // The header is everything before the first blank line of the rendered text.
    static QString header(const QString &rendered) { return rendered.section(QStringLiteral("\n\n"), 0, 0); }

    QTemporaryDir m_dir;
};

TEST_F(ContextBundleTest, HeaderAndText)
{
    // The double space in the transcript comes out single, so render passes the text through noise
    // stripping.
    const QString rendered = ContextBundle{note(QStringLiteral("Hello  world"))}.render();
    const QString head = header(rendered);
    EXPECT_TRUE(head.startsWith(QStringLiteral("**Voice note \u2014 "))) << head.toStdString();
    EXPECT_TRUE(head.endsWith(QStringLiteral("**")));
    EXPECT_TRUE(head.contains(QStringLiteral("2026")));
    EXPECT_EQ(rendered, head + QStringLiteral("\n\nHello world"));
}

// Month abbreviated, day and year, in the locale's order; the medium style is numeric in many.
TEST_F(ContextBundleTest, HeaderDateIsAbbreviatedInTheLocalesOrder)
{
    // The header date follows ICU's process-wide default locale, so each case sets it, and the
    // previous one is restored after the loop.
    const icu::Locale previous = icu::Locale::getDefault();
    const struct
    {
        const char *locale;
        QString date;
    } cases[] = {
        {"en_US", QStringLiteral("Jan 5, 2026")},
        {"de_DE", QStringLiteral("5. Jan. 2026")},
        {"ja_JP", QStringLiteral("2026年1月5日")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(c.locale), status);
        EXPECT_EQ(header(ContextBundle{note(QStringLiteral("x"))}.render()),
                  QStringLiteral("**Voice note \u2014 ") + c.date + QStringLiteral("**"));
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(previous, status);
}

TEST_F(ContextBundleTest, EmptyTextKeepsItsBlock)
{
    const QString rendered = ContextBundle{note(QString())}.render();
    // An empty transcript still leaves the blank-line separator after the header.
    EXPECT_EQ(rendered, header(rendered) + QStringLiteral("\n\n"));
}

TEST_F(ContextBundleTest, NoiseOnlyCleanTextFallsBackToRaw)
{
    // The clean text strips to nothing, so render falls back to the raw transcript, which is
    // stripped too: " raw  [silence] text" becomes "raw text".
    const QString rendered =
        ContextBundle{note(QStringLiteral("[BLANK_AUDIO]"), QStringLiteral(" raw  [silence] text"))}.render();
    EXPECT_TRUE(rendered.endsWith(QStringLiteral("\n\nraw text")));
}

TEST_F(ContextBundleTest, ScreenshotsInlinedWithGapsForMissingFiles)
{
    // Lengths are given explicitly because the contents hold bytes above 0x7F; they are 8 and 11
    // bytes.
    const QByteArray png1("\x89PNG one", 8);
    const QByteArray png3("\x89PNG three\xff", 11);
    Note n = note(QStringLiteral("Text"));
    n.screenshots = {screenshot(QStringLiteral("one.png"), &png1),
                     screenshot(QStringLiteral("two.png"), nullptr),
                     screenshot(QStringLiteral("three.png"), &png3)};
    // The heading counts only the files found (2), while each image keeps its original position in
    // its label, so the missing second one leaves a gap between 1 and 3.
    const QString rendered = ContextBundle{n}.render();
    EXPECT_EQ(
        rendered,
        header(rendered) +
            QStringLiteral("\n\nText\n\n**Screenshots (2)**\n\n![Screenshot 1](data:image/png;base64,") +
            QString::fromLatin1(png1.toBase64()) +
            QStringLiteral(")\n\n![Screenshot 3](data:image/png;base64,") +
            QString::fromLatin1(png3.toBase64()) + QStringLiteral(")"));
}

TEST_F(ContextBundleTest, AllScreenshotsMissingGiveNoHeading)
{
    Note n = note(QStringLiteral("Text"));
    n.screenshots = {screenshot(QStringLiteral("a.png"), nullptr),
                     screenshot(QStringLiteral("b.png"), nullptr)};
    const QString rendered = ContextBundle{n}.render();
    // When no screenshot file exists, the whole screenshot section, heading included, is left out.
    EXPECT_EQ(rendered, header(rendered) + QStringLiteral("\n\nText"));
}

} // namespace
