#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Turns the speech engine's raw text into what a note shows and what is pasted: noise markers
// removed, fillers and stutters dropped, laid out as sentences and paragraphs, or reshaped as a
// bullet list, a task list or an e-mail. Stateless; every operation is a pure function and
// never fails: where a step yields nothing it returns its input or the empty text.
class Cleaner
{
public:
    static const QSet<QString> &fillerWords();
    static const QSet<QString> &transitionMarkers();
    static const QSet<QString> &actionVerbs();

    static QString stripNoise(const QString &text);
    static QString collapseWhitespace(const QString &text);
    static QString clean(const QString &text);
    static QString bullets(const QString &text);
    static QString tasks(const QString &text);
    static QString email(const QString &text, const QString &name);

    // The layout steps of the clean style, public because their exact behaviour shapes it.
    static QString formatProse(const QString &text);
    static QStringList sentences(const QString &text);
    static QStringList splitAtTransitions(const QString &text);
    static QStringList paragraphs(const QStringList &sentences);
    static bool startsWithTransition(const QString &sentence);
    static QStringList sentenceItems(const QString &text);

    // Punctuation trimmed from both ends, then lower-cased: how words are compared.
    static QString wordKey(QStringView word);
};
