#pragma once

#include "model/Note.h"

#include <QDate>
#include <QUrl>
#include <QUuid>

#include <tuple>

// The source recordings of a combined note that stress a view's texts: long titles, one short,
// and one recording over an hour, all made on the note's day and all playing `audio`.
inline QList<NoteSourceRecording> stressSourceRecordings(const QDate &day, const QUrl &audio)
{
    using namespace Qt::StringLiterals;
    const std::tuple<QString, qint64, QTime> recordings[] = {
        {u"Pricing page review with the whole marketing team and the two new designers"_s, 20, {10, 52}},
        {u"Onboarding emails that go out twice for some of the people who signed up in May"_s, 4000, {11, 8}},
        {u"Export"_s, 75, {12, 30}},
    };
    QList<NoteSourceRecording> result;
    for (const auto &[title, seconds, time] : recordings)
        result.append({QUuid::createUuid(), QUuid::createUuid(), title, QDateTime(day, time, Qt::LocalTime),
                       seconds, audio, u"what was said"_s});
    return result;
}
