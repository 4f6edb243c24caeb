#include "settings/configuration_writer.h"

#include "platform/system/system_log.h"
#include "preferences/preferences_file.h"
#include "preferences/preferences_keys.h"
#include "preferences/preferences_saving.h"

using namespace preferences;

QByteArray DocumentConfiguration(const ReglagesLanceur& reglages, const std::optional<QList<QByteArray>>& appsMasquees)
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
    constexpr QByteArrayView kFin = "</dict>\n</plist>\n";
    if (appsMasquees)
        return EntreeAppsMasqueesBrute(*appsMasquees, document.toUtf8(), kFin);
    return document.toUtf8().append(kFin);
}

void EcrireConfiguration(const ReglagesLanceur& reglages, const QString& identifiantBundle)
{
    const QString chemin = CheminFichier(identifiantBundle);
    MettreAJourFichier(
        chemin,
        [&](const Contenu& contenu) -> std::optional<QByteArray> {
            return DocumentConfiguration(reglages, contenu.appsMasquees);
        },
        false);
    SystemLogWrite(QStringLiteral("Configuration sauvegardée dans : ") + chemin);
}
