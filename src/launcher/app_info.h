#pragma once

#include "platform/core/picture.h"

#include <QString>
#include <memory>
#include <vector>

// One application. A plain record: a new one has no picture, empty texts,
// zero numbers and false.
class AppInfo {
public:
    Picture icone;
    QString nom;
    QString chemin;
    qint64 x = 0;
    qint64 y = 0;
    qint64 largeur = 0;
    qint64 hauteur = 0;
    qint64 typeApp = 0;
    bool estSysteme = false;
    qint64 categorieApp = 0;
    QString categorieString;
    QString bundleIdentifier;
    qint64 launchCount = 0;
    // `nom` as the search compares it (PlierPourRecherche), made with `nom`
    // so that a search does not fold every name again.
    QString nomPlie;
};

// Records are shared references: the catalogue and the active view hold the
// same objects, the items shown are copies of their own.
using AppInfoRef = std::shared_ptr<AppInfo>;
using AppList = std::vector<AppInfoRef>;

// Whether a path is named as an application bundle: its name ends in ".app",
// in any case. The scan and the hidden view take only folders so named.
inline bool NommeCommeBundle(const QString& chemin)
{
    return chemin.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
}

// Application type codes of AppInfo::typeApp.
enum AppType : qint64 {
    kTypeNone = 0,
    kTypeAppleSystem = 1,
    kTypeMacAppStore = 2,
    kTypeThirdParty = 3,
};
