/*
 * Times the text services on one fixed sample transcript: cleaning, categorising, rendering a
 * capture through a built-in template, and writing and reading RTF for a note of about 100 KB,
 * both from RichTextDocument and from a QTextDocument. Each benchmark builds its input once,
 * before its timed loop, so only the calls inside the loop are measured. DoNotOptimize keeps each
 * result from being discarded. main runs everything under a QGuiApplication on the offscreen
 * platform, so the QTextDocument benchmarks need no display.
 */
#include "services/text/Categorizer.h"
#include "services/text/Cleaner.h"
#include "services/text/RichTextDocument.h"
#include "services/text/RtfReader.h"
#include "services/text/RtfWriter.h"
#include "services/text/TemplateEngine.h"

#include "DictationSample.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>

namespace {

void BM_Cleanup(benchmark::State &state)
{
    // stripNoise runs once here, outside the loop, so the loop times clean alone.
    const QString text = Cleaner::stripNoise(dictationSample());
    for (auto _ : state)
        benchmark::DoNotOptimize(Cleaner::clean(text));
}
BENCHMARK(BM_Cleanup)->Unit(benchmark::kMicrosecond);

void BM_Categorize(benchmark::State &state)
{
    // Categorising gets already cleaned text, as it would after a capture.
    const QString text = Cleaner::clean(dictationSample());
    for (auto _ : state)
        benchmark::DoNotOptimize(Categorizer::categorize(text));
}
BENCHMARK(BM_Categorize)->Unit(benchmark::kMicrosecond);

Template templateWithId(const QUuid &id)
{
    for (const Template &t : Template::builtInTemplates()) {
        if (t.id == id)
            return t;
    }
    // With no built-in template of that id, a default Template comes back and is rendered as it
    // is.
    return Template();
}

// What one capture costs: the transcript rendered through its template (the clean style runs
// inside) and the result categorised. Arg 0: a one-slot template; arg 1: the three-slot Standup.
void BM_CaptureTextPipeline(benchmark::State &state)
{
    const QString transcript = Cleaner::stripNoise(dictationSample());
    const Template tmpl =
        templateWithId(state.range(0) == 0 ? Template::genericTasksID() : Template::standupID());
    // Arg 1 places the words the Standup slots expect around a split at one third. For a
    // 9000-character transcript, 3000 characters follow "yesterday", the other 6000 follow
    // "today", and "blockers none" closes it.
    const QString spoken = state.range(0) == 0
        ? transcript
        : QStringLiteral("yesterday ") + transcript.left(transcript.size() / 3) + QStringLiteral(" today ") +
            transcript.mid(transcript.size() / 3) + QStringLiteral(" blockers none");
    for (auto _ : state) {
        const QString rendered = renderTemplate(spoken, tmpl, QStringLiteral("Ann"));
        benchmark::DoNotOptimize(Categorizer::categorize(rendered));
    }
}
BENCHMARK(BM_CaptureTextPipeline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A note of about 100 KB of text in short formatted runs, as the editor produces them.
RichTextDocument largeNote()
{
    RichTextDocument document;
    const QString sample = Cleaner::clean(dictationSample());
    RichTextFormat heading;
    heading.pointSize = RichTextFormat::headingSize;
    heading.bold = true;
    RichTextFormat emphasis;
    emphasis.italic = true;
    emphasis.color = qRgb(0xe1, 0x5f, 0x32);
    qsizetype size = 0;
    // The count is in QString characters, so the loop stops at the first paragraph that brings the
    // total to at least 102400.
    for (int paragraph = 0; size < 100 * 1024; ++paragraph) {
        if (paragraph > 0)
            document.appendParagraph();
        // The offset steps by 97 per paragraph, so paragraphs differ. Keeping it under size - 400
        // leaves a full 300 characters to take, and each paragraph therefore adds about 310. The
        // suffix puts an accented letter, a dash and an emoji (a surrogate pair) into every
        // paragraph.
        const QString text = sample.mid((paragraph * 97) % (sample.size() - 400), 300) +
            QStringLiteral(" caf\u00e9 \u2014 \U0001F600");
        // Every tenth paragraph is a 40-character heading. The others are three runs (100 plain,
        // 50 emphasised, the rest plain), so run boundaries fall inside paragraphs.
        if (paragraph % 10 == 0) {
            document.appendText(text.left(40), heading);
        } else {
            document.appendText(text.left(100), RichTextFormat{});
            document.appendText(text.mid(100, 50), emphasis);
            document.appendText(text.mid(150), RichTextFormat{});
        }
        size += text.size();
    }
    return document;
}

void BM_RtfWrite100KB(benchmark::State &state)
{
    const RichTextDocument document = largeNote();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = RtfWriter::write(document);
        bytes = rtf.size();
        benchmark::DoNotOptimize(rtf.constData());
    }
    // Both counters describe the last pass: the RTF size against the plain-text length.
    state.counters["rtfBytes"] = double(bytes);
    state.counters["textChars"] = double(document.toPlainText().size());
}
BENCHMARK(BM_RtfWrite100KB)->Unit(benchmark::kMicrosecond);

void BM_RtfRead100KB(benchmark::State &state)
{
    const QByteArray rtf = RtfWriter::write(largeNote());
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfReader::read(rtf));
    state.counters["rtfBytes"] = double(rtf.size());
}
BENCHMARK(BM_RtfRead100KB)->Unit(benchmark::kMicrosecond);

// The editor's side: its QTextDocument written as RTF, and RTF read into a fresh one.
void BM_RtfWriteFromQTextDocument100KB(benchmark::State &state)
{
    QTextDocument editor;
    largeNote().toQTextDocument(editor);
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfWriter::write(editor));
}
BENCHMARK(BM_RtfWriteFromQTextDocument100KB)->Unit(benchmark::kMicrosecond);

void BM_RtfReadIntoQTextDocument100KB(benchmark::State &state)
{
    const QByteArray rtf = RtfWriter::write(largeNote());
    for (auto _ : state) {
        // A fresh document on each pass makes every read start from an empty editor, and its
        // construction and destruction are timed along with the read.
        QTextDocument editor;
        benchmark::DoNotOptimize(RtfReader::read(rtf, editor));
    }
}
BENCHMARK(BM_RtfReadIntoQTextDocument100KB)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Set unconditionally, so these benchmarks always run offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
