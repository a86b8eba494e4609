/*
 * Builds the same transcript on every call from a fixed seed. Each word advances a 32-bit linear
 * congruential state and picks a vocabulary entry from its higher bits. Other shifts of that same
 * state decide whether the word is repeated, whether a noise marker follows, and whether a period
 * ends it.
 */
#pragma once

#include <QString>
#include <QStringList>

// A deterministic stand-in for a 10-minute dictation: about 1,500 words of unpunctuated
// speech with fillers, stutters, transition words, noise markers and keywords.
inline QString dictationSample(int words = 1500)
{
    static const QStringList vocabulary =
        QStringLiteral(
            "so we need to review the login flow and um the team agreed that the new feature should ship "
            "next week then we talked about the deadline for the sprint and I I think we must fix the "
            "build first also the design of the settings page uh needs work for example the colour picker "
            "finally I feel grateful that the meeting went well and hmm we decided to email the client "
            "about the proposal what if we schedule a call with them the address is on the wiki")
            .split(QLatin1Char(' '));
    QStringList out;
    // Leaves room for the repeats and markers that go beyond one entry per word, so 1500 words
    // reserve 1530 entries.
    out.reserve(words + words / 50);
    quint32 state = 12345;
    for (int i = 0; i < words; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform.
        state = state * 1103515245u + 12345u;
        const QString &word = vocabulary[(state >> 8) % vocabulary.size()];
        out.append(word);
        if ((state >> 4) % 23 == 0)
            out.append(word); // a stutter
        if ((state >> 6) % 97 == 0)
            out.append(QStringLiteral("[BLANK_AUDIO]"));
        // The period goes on the list's last entry, which is the marker when one was just added.
        if ((state >> 3) % 41 == 0)
            out.last().append(QLatin1Char('.'));
    }
    return out.join(QLatin1Char(' '));
}
