#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A bundle's Contents/Info.plist, read whole and once: the scan takes the
// identifier, the icon file and the category from these bytes.
struct InfoPlistLu {
    QString chemin;                // the file's path
    bool existe = false;           // false: the bundle has none
    QByteArray texte;              // its bytes, when read
    std::optional<QString> erreur; // why it could not be read
};

// Reads it as the category reading does (defined beside it).
InfoPlistLu LireInfoPlist(const QString& cheminApp);
