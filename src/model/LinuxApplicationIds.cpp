/*
 * Maps each known application to the ids it goes by on Linux, and maps any one of those ids back
 * to its application through a table that adds a display name and, for some entries, a macOS
 * bundle id. knownApplication scans that table in order, testing an id against the bundle id and
 * then against the list `of` returns for the entry. sameApplication and applicationName both go
 * through it, so an id matching no entry gives an empty list or an empty string. Matching is exact
 * and case-sensitive.
 */
#include "model/LinuxApplicationIds.h"

namespace LinuxApplicationIds {

QStringList of(LinuxApplication application)
{
    // Each enumerator returns its own list, and the first id of each list is the one listed first
    // in the result.
    switch (application) {
    case LinuxApplication::slack:
        return {QStringLiteral("slack"), QStringLiteral("com.slack.Slack")};
    case LinuxApplication::discord:
        return {QStringLiteral("discord"), QStringLiteral("com.discordapp.Discord")};
    case LinuxApplication::visualStudioCode:
        return {QStringLiteral("code"), QStringLiteral("code-oss"), QStringLiteral("com.visualstudio.code")};
    case LinuxApplication::cursor:
        return {QStringLiteral("cursor")};
    case LinuxApplication::evolution:
        return {QStringLiteral("org.gnome.Evolution"), QStringLiteral("evolution")};
    case LinuxApplication::thunderbird:
        return {QStringLiteral("thunderbird"), QStringLiteral("thunderbird-esr"),
                QStringLiteral("org.mozilla.thunderbird"), QStringLiteral("org.mozilla.Thunderbird")};
    case LinuxApplication::obsidian:
        return {QStringLiteral("obsidian"), QStringLiteral("md.obsidian.Obsidian")};
    }
    // Reached only by a value outside the enumerators, such as an integer cast to the enum; it
    // gives an empty list.
    return {};
}

namespace {

struct KnownApplication
{
    LinuxApplication application;
    const char *name;
    const char *macBundleID; // null when the built-in templates name none
};

// Order matters only if an id were listed under two entries: the earlier entry would win in
// knownApplication.
constexpr KnownApplication knownApplications[] = {
    {LinuxApplication::slack, "Slack", "com.tinyspeck.slackmacgap"},
    {LinuxApplication::discord, "Discord", "com.hnc.Discord"},
    {LinuxApplication::visualStudioCode, "Visual Studio Code", "com.microsoft.VSCode"},
    {LinuxApplication::cursor, "Cursor", "com.todesktop.230313mzl4w4u92"},
    {LinuxApplication::evolution, "Evolution", nullptr},
    {LinuxApplication::thunderbird, "Thunderbird", nullptr},
    {LinuxApplication::obsidian, "Obsidian", "md.obsidian"},
};

const KnownApplication *knownApplication(const QString &id)
{
    for (const KnownApplication &known : knownApplications) {
        // The bundle id is tested first and skipped when null. For example, "code-oss" fails the
        // bundle-id test, is found in the visualStudioCode list and returns that entry.
        if ((known.macBundleID && id == QLatin1String(known.macBundleID)) ||
            of(known.application).contains(id))
            return &known;
    }
    return nullptr;
}

} // namespace

QStringList sameApplication(const QString &id)
{
    const KnownApplication *known = knownApplication(id);
    if (!known)
        return {};
    QStringList ids;
    // The bundle id goes first, so for "slack" the result is the bundle id followed by the two
    // Linux ids; the id asked about is always among them.
    if (known->macBundleID)
        ids << QString::fromLatin1(known->macBundleID);
    return ids + of(known->application);
}

QString applicationName(const QString &id)
{
    const KnownApplication *known = knownApplication(id);
    return known ? QString::fromUtf8(known->name) : QString();
}

} // namespace LinuxApplicationIds
