#include "settings/configuration_writer.h"

#include "platform/core/file_replacement.h"
#include "platform/system/system_log.h"
#include "preferences/preferences_file.h"
#include "preferences/preferences_keys.h"

using namespace preferences;

QString DocumentConfiguration(const ReglagesLanceur& reglages, const std::optional<QStringList>& appsMasquees)
{
    // The alpha of the colour is not stored: the transparency is alphaFond.
    QString document = EnTeteDocument();
    document += LigneCle(kNombreLignes) + LigneEntier(reglages.nombreLignes);
    document += LigneCle(kNombreColonnes) + LigneEntier(reglages.nombreColonnes);
    document += LigneCle(kTaillePolice) + LigneEntier(reglages.taillePolice);
    document += LigneCle(kCouleurFondRouge) + LigneReel(reglages.couleurFond.red / 255.0);
    document += LigneCle(kCouleurFondVert) + LigneReel(reglages.couleurFond.green / 255.0);
    document += LigneCle(kCouleurFondBleu) + LigneReel(reglages.couleurFond.blue / 255.0);
    document += LigneCle(kCouleurFondAlpha) + LigneEntier(reglages.alphaFond);
    document += LigneCle(kPeriodePopularApps) + LigneEntier(reglages.periodePopularApps);
    document += LigneCle(kNSSwitch1State) + LigneBooleen(reglages.garderOuvert);
    document += LigneCle(kNSSwitch2State) + LigneBooleen(reglages.protection);
    if (appsMasquees)
        document += EntreeAppsMasquees(*appsMasquees);
    return document + QStringLiteral("</dict>\n</plist>\n");
}

void EcrireConfiguration(const ReglagesLanceur& reglages, const QString& identifiantBundle)
{
    const QString chemin = CheminFichier(identifiantBundle);
    std::optional<QStringList> appsMasquees;
    if (const std::optional<QString> texte = LireTexteSiPresent(chemin))
        appsMasquees = TrouverAppsMasquees(*texte);
    platform::ReplaceFile(chemin, DocumentConfiguration(reglages, appsMasquees).toUtf8());
    SystemLogWrite(QStringLiteral("Configuration sauvegardée dans : ") + chemin);
}
