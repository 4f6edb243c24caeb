#include "launcher/window1.h"

#include "platform/core/errors.h"
#include "platform/core/file_replacement.h"
#include "platform/system/system_log.h"
#include "preferences/preferences_file.h"
#include "preferences/preferences_keys.h"

#include <cerrno>
#include <cmath>

// The hidden-applications list lives in the preferences file under
// AppsMasquees, always named after the fixed identifier.

namespace {

using namespace preferences;

QString messageDe(const std::exception& error)
{
    if (const auto* moxel = dynamic_cast<const MoxelError*>(&error))
        return moxel->message();
    return QString::fromUtf8(error.what());
}

// A settings value as the defaults tool printed it, written back in the
// key's own form. A value of another kind keeps its text as a string, which
// the tool prints back the same.
QString ligneValeur(Forme forme, QString sortie)
{
    if (sortie.endsWith(QLatin1Char('\n')))
        sortie.chop(1);
    const QString texte = sortie.trimmed();
    bool ok = false;
    switch (forme) {
    case Forme::Entier: {
        const qint64 valeur = texte.toLongLong(&ok);
        if (ok)
            return LigneEntier(valeur);
        break;
    }
    case Forme::Reel: {
        const double valeur = texte.toDouble(&ok);
        if (ok && std::isfinite(valeur))
            return LigneReel(valeur);
        break;
    }
    case Forme::Booleen:
        if (texte == QLatin1String("1") || texte == QLatin1String("0"))
            return LigneBooleen(texte == QLatin1String("1"));
        break;
    }
    return LigneChaine(sortie);
}

// The settings entries the file holds, read as the settings loader reads
// them, so that both forms of the file (XML or binary) keep them.
QString entreesReglagesDuFichier(const QString& chemin)
{
    QString entrees;
    for (const Cle& cle : kClesReglages) {
        if (const std::optional<QString> sortie = LireValeurDefaults(chemin, cle.nom))
            entrees += LigneCle(cle.nom) + ligneValeur(cle.forme, *sortie);
    }
    return entrees;
}

} // namespace

void Window1::ChargerAppsMasquees()
{
    appsMasquees.clear();
    try {
        const std::optional<QString> texte = LireTexteSiPresent(CheminFichier(kIdentifiantFixe));
        if (!texte) {
            SauvegarderAppsMasquees();
            return;
        }
        if (const std::optional<QStringList> chemins = TrouverAppsMasquees(*texte))
            appsMasquees = *chemins;
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur chargement apps masquées: ") + messageDe(error));
    }
}

void Window1::SauvegarderAppsMasquees()
{
    try {
        const QString chemin = CheminFichier(kIdentifiantFixe);
        // A file that is there but cannot be read, or read back as a property
        // list, is left alone rather than replaced without the settings it
        // may hold; the change stays in memory.
        QString reglages;
        if (LireTexteSiPresent(chemin)) {
            if (!EstListeProprietes(chemin))
                throw IOError(chemin + QStringLiteral(": n'est pas une liste de propriétés lisible, laissé tel quel"),
                              EINVAL);
            reglages = entreesReglagesDuFichier(chemin);
        }
        const QString document = EnTeteDocument() + reglages + EntreeAppsMasquees(appsMasquees)
                                 + QStringLiteral("</dict>\n</plist>");
        platform::ReplaceFile(chemin, document.toUtf8());
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur sauvegarde apps masquées: ") + messageDe(error));
    }
}
