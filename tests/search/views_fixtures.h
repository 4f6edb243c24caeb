#pragma once

#include "launcher/app_info.h"
#include "support/doubles.h"
#include "text/search_folding.h"

#include <QString>
#include <QStringList>
#include <memory>

// A catalogue record of the given kind and category.
inline AppInfoRef MakeRecord(const QString& name, const QString& path, qint64 typeApp, qint64 categorie = 3)
{
    auto app = std::make_shared<AppInfo>();
    app->nom = name;
    app->nomPlie = PlierPourRecherche(name);
    app->chemin = path;
    app->typeApp = typeApp;
    app->categorieApp = categorie;
    return app;
}

// `count` third-party records named App0, App1, ...
inline AppList MakeRecords(int count, qint64 categorie = 3)
{
    AppList records;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("App%1").arg(i);
        records.push_back(MakeRecord(name, QStringLiteral("/Applications/") + name + QStringLiteral(".app"), 3, categorie));
    }
    return records;
}

// Five records across kinds and categories: Notes (Apple, productivity),
// Pages and Keynote (App Store, productivity), Xcode (App Store, development)
// and Slack (third party, social media).
struct SampleCatalogue {
    AppInfoRef notes = MakeRecord(QStringLiteral("Notes"), QStringLiteral("/System/Applications/Notes.app"), 1, 5);
    AppInfoRef pages = MakeRecord(QStringLiteral("Pages"), QStringLiteral("/Applications/Pages.app"), 2, 5);
    AppInfoRef xcode = MakeRecord(QStringLiteral("Xcode"), QStringLiteral("/Applications/Xcode.app"), 2, 10);
    AppInfoRef slack = MakeRecord(QStringLiteral("Slack"), QStringLiteral("/Applications/Slack.app"), 3, 7);
    AppInfoRef keynote = MakeRecord(QStringLiteral("Keynote"), QStringLiteral("/Applications/Keynote.app"), 2, 5);
    AppList all() const { return {notes, pages, xcode, slack, keynote}; }
};
