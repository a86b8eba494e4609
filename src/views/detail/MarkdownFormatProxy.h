#pragma once

#include <QString>

#include <functional>

// Carries the edit toolbar's commands to the note editor. The pane owns one and keeps it
// while editors come and go; each editor installs its own commands, and until one has done so
// every command does nothing.
class MarkdownFormatProxy
{
public:
    std::function<void(const QString &prefix, const QString &suffix)> wrapSelection = [](const QString &,
                                                                                         const QString &) {};
    std::function<void()> toggleBoldSelection = [] {};
    std::function<void()> toggleItalicSelection = [] {};
    std::function<void()> toggleBulletListSelection = [] {};
    std::function<void()> toggleNumberedListSelection = [] {};
    std::function<void()> applyHeadingSelection = [] {};
};
