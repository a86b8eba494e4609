#pragma once

#include <QStringList>

// The applications that both the built-in templates' triggers and the capture context name,
// with every id each one goes by on Linux: its window class or desktop id and its Flatpak id.
// One table, so an application classified as chat or editor also triggers its template.
enum class LinuxApplication {
    slack,
    discord,
    visualStudioCode,
    cursor,
    evolution,
    thunderbird,
    obsidian,
};

namespace LinuxApplicationIds {

QStringList of(LinuxApplication application);

} // namespace LinuxApplicationIds
