/*
 * Defines the ten built-in templates with fixed identifiers, lists the placeholders a template
 * body names, and turns a template to and from a JSON object. Each identifier function builds its
 * UUID once and keeps it. builtInTemplates uses them, so a list made at any time carries the same
 * ids that stored rows and the settings hold. toJson writes the StoredForms forms (upper-case UUID
 * text, seconds since 2001). fromJson reads them back through JsonFields and gives none, with an
 * error text, when JsonFields reports a failure.
 */
#include "model/Template.h"

#include "model/LinuxApplicationIds.h"

#include "model/JsonFields.h"
#include "model/StoredForms.h"

#include <QSet>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// Puts lastDigit as the final character of the last group, so '3' gives a UUID ending in
// 00000000003. lastDigit must be a hexadecimal digit, or QUuid::fromString yields the null UUID.
// 'A' works because fromString reads either letter case.
QUuid builtInID(char lastDigit)
{
    return QUuid::fromString(QStringLiteral("11111111-0000-4000-8000-00000000000") + QLatin1Char(lastDigit));
}

} // namespace

QUuid Template::bugReportID()
{
    // Kept in a function-local static, so the text is parsed only on the first call and every
    // later call returns the same value. The nine functions below do the same with the digits 2 to
    // 9 and A.
    static const QUuid id = builtInID('1');
    return id;
}

QUuid Template::standupID()
{
    static const QUuid id = builtInID('2');
    return id;
}

QUuid Template::slackMessageID()
{
    static const QUuid id = builtInID('3');
    return id;
}

QUuid Template::codeCommentID()
{
    static const QUuid id = builtInID('4');
    return id;
}

QUuid Template::emailReplyID()
{
    static const QUuid id = builtInID('5');
    return id;
}

QUuid Template::meetingNoteID()
{
    static const QUuid id = builtInID('6');
    return id;
}

QUuid Template::journalEntryID()
{
    static const QUuid id = builtInID('7');
    return id;
}

QUuid Template::genericCleanID()
{
    static const QUuid id = builtInID('8');
    return id;
}

QUuid Template::genericBulletsID()
{
    static const QUuid id = builtInID('9');
    return id;
}

QUuid Template::genericTasksID()
{
    static const QUuid id = builtInID('A');
    return id;
}

QList<Template> Template::builtInTemplates()
{
    // One time is taken for the whole list, so all ten templates get the same createdAt and
    // updatedAt.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Fills every field itself, so each built-in comes out marked both isBuiltIn and isEnabled.
    // The slot names and trigger lists are moved into the template.
    auto make = [&now](QUuid id, const char *name, const char *body, QStringList slotNames,
                       CleanupStyle style, QStringList triggers, std::optional<QString> pattern,
                       qint64 sortOrder) {
        Template t;
        t.id = id;
        t.name = QString::fromUtf8(name);
        t.body = QString::fromUtf8(body);
        t.slotOrder = std::move(slotNames);
        t.cleanupStyle = style;
        t.triggerBundleIDs = std::move(triggers);
        t.triggerWindowTitlePattern = std::move(pattern);
        t.isBuiltIn = true;
        t.isEnabled = true;
        t.sortOrder = sortOrder;
        t.createdAt = now;
        t.updatedAt = now;
        return t;
    };
    // Each macOS bundle id is followed by the Linux ids of the same application, or of the
    // desktop's own counterpart where the macOS one is a system application.
    using LinuxApplicationIds::of;
    const QStringList slack =
        QStringList{QStringLiteral("com.tinyspeck.slackmacgap")} + of(LinuxApplication::slack);
    // chat begins with the whole Slack list, so a Slack id triggers both Standup and Slack
    // Message.
    const QStringList chat =
        slack + QStringList{QStringLiteral("com.hnc.Discord")} + of(LinuxApplication::discord);
    const QStringList editors =
        QStringList{QStringLiteral("com.apple.dt.Xcode"), QStringLiteral("com.microsoft.VSCode")} +
        of(LinuxApplication::visualStudioCode) +
        QStringList{QStringLiteral("com.todesktop.230313mzl4w4u92")} + of(LinuxApplication::cursor);
    const QStringList mail = QStringList{QStringLiteral("com.apple.mail")} + of(LinuxApplication::evolution) +
        of(LinuxApplication::thunderbird) +
        QStringList{QStringLiteral("com.readdle.smartemail-Mac"),
                    QStringLiteral("com.mimestream.Mimestream")};
    const QStringList notes = QStringList{QStringLiteral("md.obsidian")} + of(LinuxApplication::obsidian) +
        QStringList{QStringLiteral("net.shinyfrog.bear"), QStringLiteral("com.apple.Notes")};
    const CleanupStyle clean = CleanupStyle::clean;
    // sortOrder runs from 10 to 100 in steps of ten, in list order. Only Standup has a window
    // title pattern. Bug Report, Meeting Note and the three Generic templates have no application
    // triggers.
    return {
        make(bugReportID(), "Bug Report",
             "**Bug:** {{title}}\n\n**Steps to reproduce:**\n{{steps}}\n\n**Expected:** "
             "{{expected}}\n**Actual:** {{actual}}",
             {QStringLiteral("title"), QStringLiteral("steps"), QStringLiteral("expected"),
              QStringLiteral("actual")},
             clean, {}, std::nullopt, 10),
        make(standupID(), "Standup",
             "**Yesterday:** {{yesterday}}\n**Today:** {{today}}\n**Blockers:** {{blockers}}",
             {QStringLiteral("yesterday"), QStringLiteral("today"), QStringLiteral("blockers")}, clean, slack,
             QStringLiteral("standup|daily"), 20),
        make(slackMessageID(), "Slack Message", "{{content}}", {}, clean, chat, std::nullopt, 30),
        make(codeCommentID(), "Code Comment", "// {{content}}", {}, clean, editors, std::nullopt, 40),
        make(emailReplyID(), "Email Reply", "{{content}}", {}, CleanupStyle::email, mail, std::nullopt, 50),
        make(meetingNoteID(), "Meeting Note", "{{content}}", {}, CleanupStyle::bullets, {}, std::nullopt, 60),
        make(journalEntryID(), "Journal Entry", "{{content}}", {}, clean, notes, std::nullopt, 70),
        make(genericCleanID(), "Generic Clean", "{{content}}", {}, clean, {}, std::nullopt, 80),
        make(genericBulletsID(), "Generic Bullets", "{{content}}", {}, CleanupStyle::bullets, {},
             std::nullopt, 90),
        make(genericTasksID(), "Generic Tasks", "{{content}}", {}, CleanupStyle::tasks, {}, std::nullopt,
             100),
    };
}

QStringList Template::placeholderNames() const
{
    // Compiled once for the process. If ICU refuses the pattern, the static stays null and every
    // call returns an empty list. Names may hold only ASCII letters, digits and underscores, so
    // "{{ content }}" with spaces is no placeholder.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(u"\\{\\{([a-zA-Z0-9_]+)\\}\\}"), 0, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    QStringList names;
    if (!pattern || body.isEmpty())
        return names;
    // The ICU text is made from the QString's UTF-16 units. That means the offsets start and end
    // report are QString indices, and body.mid can cut with them directly.
    const icu::UnicodeString text(reinterpret_cast<const UChar *>(body.utf16()), int32_t(body.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status))
        return names;
    QSet<QString> seen;
    // A failure at any step ends the loop, and the names found so far are returned.
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(1, status);
        const int32_t end = matcher->end(1, status);
        if (U_FAILURE(status) || start < 0 || end < start)
            break;
        // Group 1 is the name without its braces. For "{{a}} {{b}} {{a}}" the result is a, b: seen
        // drops the second a, and the list keeps the order of first appearance.
        const QString name = body.mid(start, end - start);
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

QJsonObject Template::toJson() const
{
    // sortOrder is written as a JSON number, which is a double. The two dates are written as
    // seconds since 2001 through StoredForms::referenceSeconds.
    QJsonObject object{
        {QStringLiteral("id"), StoredForms::uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("body"), body},
        {QStringLiteral("slotOrder"), QJsonArray::fromStringList(slotOrder)},
        {QStringLiteral("cleanupStyle"), rawValue(cleanupStyle)},
        {QStringLiteral("triggerBundleIDs"), QJsonArray::fromStringList(triggerBundleIDs)},
        {QStringLiteral("isBuiltIn"), isBuiltIn},
        {QStringLiteral("isEnabled"), isEnabled},
        {QStringLiteral("sortOrder"), double(sortOrder)},
        {QStringLiteral("createdAt"), StoredForms::referenceSeconds(createdAt)},
        {QStringLiteral("updatedAt"), StoredForms::referenceSeconds(updatedAt)},
    };
    // When there is no pattern the key is left out, not written as null.
    if (triggerWindowTitlePattern)
        object.insert(QStringLiteral("triggerWindowTitlePattern"), *triggerWindowTitlePattern);
    return object;
}

std::optional<Template> Template::fromJson(const QJsonValue &value, QString *error)
{
    // Anything but an object fails at once, including null and an array.
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("template is not an object");
        return std::nullopt;
    }
    // Every field is read before ok() is checked, so all of them go through JsonFields before any
    // failure is reported. cleanupStyle is given clean as its fallback argument.
    JsonFields fields(value.toObject());
    Template t;
    t.id = fields.uuid("id");
    t.name = fields.string("name");
    t.body = fields.string("body");
    t.slotOrder = fields.strings("slotOrder");
    t.cleanupStyle = fields.raw("cleanupStyle", CleanupStyle::clean);
    t.triggerBundleIDs = fields.strings("triggerBundleIDs");
    t.triggerWindowTitlePattern = fields.optionalString("triggerWindowTitlePattern");
    t.isBuiltIn = fields.boolean("isBuiltIn");
    t.isEnabled = fields.boolean("isEnabled");
    t.sortOrder = fields.integer("sortOrder");
    t.createdAt = fields.date("createdAt");
    t.updatedAt = fields.date("updatedAt");
    // error may be null, and then only the empty result tells the caller of the failure.
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return t;
}
