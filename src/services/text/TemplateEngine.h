#pragma once

#include "model/Template.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Splits a transcript into the slots whose labels were spoken ("Yesterday ... Today: ...").
// Keys are the labels as written in `labels`; a label that received no text has no entry.
QHash<QString, QString> parseSpokenSlots(const QString &text, const QStringList &labels);

// Renders a transcript through a template: the spoken slots poured into the body's
// placeholders, then cleaned and styled (templates with one slot) or laid out as written
// (two or more slots). `senderName` signs the e-mail style and may be empty. Never fails.
QString renderTemplate(const QString &transcript, const Template &tmpl, const QString &senderName);
