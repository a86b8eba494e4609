#pragma once

#include "model/Note.h"

#include <QString>

// One note as self-contained Markdown for the clipboard: a bold header with the date, the
// note's display text and its screenshots inlined as Base64 PNG data. Reads the screenshot
// files, writes nothing.
struct ContextBundle
{
    Note note;

    // Never fails: a screenshot file that cannot be read is left out.
    QString render() const;
};
