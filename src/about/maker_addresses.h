#pragma once

#include <QString>

// The maker's addresses on the web.
namespace maker {

// The maker's website (home page), opened by the About box and the update check.
inline QString websiteUrl()
{
    return QStringLiteral("https://moxel.fr/");
}

// The newest version's number, one line of text.
inline QString versionFileUrl()
{
    return QStringLiteral("https://moxel.fr/auto-update/moxel/version.txt");
}

// The donation page: the donation service's button for the maker.
QString donationUrl();

} // namespace maker
