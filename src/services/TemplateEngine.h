#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Splits a transcript into the slots whose labels were spoken ("Yesterday ... Today: ...").
// Keys are the labels as written in `labels`; a label that received no text has no entry.
QHash<QString, QString> parseSpokenSlots(const QString &text, const QStringList &labels);
