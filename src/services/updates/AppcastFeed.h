#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

// One release in an appcast (an RSS feed with the "sparkle" release fields).
struct AppcastRelease
{
    QVersionNumber version;
    QString displayVersion; // as the feed writes it
    QUrl releasePage;       // where the user reads about and downloads the release

    bool operator==(const AppcastRelease &) const = default;
};

// Reads the releases of an appcast. Only what is needed to tell the user about a newer
// version is read; download links are ignored, since nothing is downloaded.
class AppcastFeed
{
public:
    // The releases with a readable version, in feed order; none when the XML is broken
    // or lists no release at all.
    static std::optional<QList<AppcastRelease>> parse(const QByteArray &xml, QString *error = nullptr);
    // The release with the highest version.
    static std::optional<AppcastRelease> newest(const QList<AppcastRelease> &releases);
};
