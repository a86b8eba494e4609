#include "model/LinuxApplicationIds.h"

namespace LinuxApplicationIds {

QStringList of(LinuxApplication application)
{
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
    return {};
}

} // namespace LinuxApplicationIds
