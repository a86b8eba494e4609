/*
 * Reads a Sparkle appcast, an RSS feed, with a streaming XML reader and picks the highest version
 * from it. parse tracks whether it is inside an <item>. It fills ItemFields from the item's child
 * elements and enclosure attributes, and turns them into an AppcastRelease when the item ends.
 * Items whose version does not parse are skipped. parse gives nullopt with a message on an XML
 * error, a missing rss element or no usable item.
 */
#include "services/updates/AppcastFeed.h"

#include <QXmlStreamReader>

namespace {

const QString sparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Matches by the resolved namespace, or by the literal "sparkle:" prefix when the prefix is bound
// to some other URI.
bool isSparkle(const QXmlStreamReader &xml, QStringView name)
{
    return xml.name() == name &&
        (xml.namespaceUri() == sparkleNamespace ||
         xml.qualifiedName() == QStringLiteral("sparkle:") + name.toString());
}

// Attributes get the same fallback: the namespaced attribute first, then the literal
// "sparkle:"-prefixed name.
QString sparkleAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    if (attributes.hasAttribute(sparkleNamespace, name))
        return attributes.value(sparkleNamespace, name).toString().trimmed();
    return attributes.value(QStringLiteral("sparkle:") + name).toString().trimmed();
}

struct ItemFields
{
    QString shortVersion;
    QString buildVersion;
    QString link;
    QString releaseNotesLink;
};

std::optional<AppcastRelease> releaseFrom(const ItemFields &item)
{
    // The display version is what users and the application's own version compare with.
    const QString text = !item.shortVersion.isEmpty() ? item.shortVersion : item.buildVersion;
    const QVersionNumber version = QVersionNumber::fromString(text);
    // fromString parses a leading numeric prefix, so "2.1b" yields 2.1. Text with no leading
    // number gives a null version, and the item is dropped.
    if (version.isNull())
        return std::nullopt;
    const QString page = !item.link.isEmpty() ? item.link : item.releaseNotesLink;
    // In strict mode a malformed page gives an invalid QUrl, but the release is kept.
    return AppcastRelease{version, text, QUrl(page, QUrl::StrictMode)};
}

} // namespace

std::optional<QList<AppcastRelease>> AppcastFeed::parse(const QByteArray &data, QString *error)
{
    QXmlStreamReader xml(data);
    QList<AppcastRelease> releases;
    bool sawRss = false;
    bool inItem = false;
    ItemFields item;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QStringLiteral("rss"))
                sawRss = true;
            if (xml.name() == QStringLiteral("item")) {
                inItem = true;
                // Resetting the fields at each item start stops values from one item carrying into
                // the next.
                item = {};
            } else if (inItem && isSparkle(xml, QStringLiteral("shortVersionString"))) {
                item.shortVersion = xml.readElementText().trimmed();
            } else if (inItem && isSparkle(xml, QStringLiteral("version"))) {
                item.buildVersion = xml.readElementText().trimmed();
            } else if (inItem && isSparkle(xml, QStringLiteral("releaseNotesLink"))) {
                item.releaseNotesLink = xml.readElementText().trimmed();
            } else if (inItem && xml.name() == QStringLiteral("link") && xml.namespaceUri().isEmpty()) {
                item.link = xml.readElementText().trimmed();
            } else if (inItem && xml.name() == QStringLiteral("enclosure")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                // Enclosure attributes fill only fields that are still empty, and a later element
                // overwrites them, so the dedicated elements win whatever their order.
                if (item.shortVersion.isEmpty())
                    item.shortVersion = sparkleAttribute(attributes, QStringLiteral("shortVersionString"));
                if (item.buildVersion.isEmpty())
                    item.buildVersion = sparkleAttribute(attributes, QStringLiteral("version"));
            }
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("item")) {
            inItem = false;
            if (const auto release = releaseFrom(item))
                releases.append(*release);
        }
    }
    // Releases gathered before an XML error are discarded along with the feed.
    if (xml.hasError() || !sawRss) {
        if (error)
            *error = xml.hasError() ? xml.errorString() : QStringLiteral("not an RSS feed");
        return std::nullopt;
    }
    if (releases.isEmpty()) {
        if (error)
            *error = QStringLiteral("the feed lists no release");
        return std::nullopt;
    }
    return releases;
}

// A later release replaces the best only if its version is strictly higher, so ties keep the
// earlier one; an empty list gives nullopt.
std::optional<AppcastRelease> AppcastFeed::newest(const QList<AppcastRelease> &releases)
{
    std::optional<AppcastRelease> best;
    for (const AppcastRelease &release : releases) {
        if (!best || release.version > best->version)
            best = release;
    }
    return best;
}
