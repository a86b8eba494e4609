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

// Every id of the known application that id belongs to, its macOS bundle id included, so a
// template's triggers can be shown one per application; empty for an id the table lacks.
QStringList sameApplication(const QString &id);
// The name of the known application that id belongs to; empty for an id the table lacks.
QString applicationName(const QString &id);

} // namespace LinuxApplicationIds
