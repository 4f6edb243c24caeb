#include "launcher/window1.h"

#include "app/moxel.h"
#include "platform/core/errors.h"
#include "platform/system/main_bundle.h"
#include "platform/system/system_log.h"
#include "preferences/preferences_file.h"
#include "preferences/preferences_keys.h"
#include "settings/launcher_settings.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using namespace preferences;

// One query's output, trimmed; nothing when the tool did not succeed.
std::optional<QString> lire(const QString& chemin, const QString& cle)
{
    const std::optional<QString> sortie = LireValeurDefaults(chemin, cle);
    if (!sortie)
        return std::nullopt;
    return sortie->trimmed();
}

// A text that is no whole number counts as a missing value.
qint64 entierOu(const std::optional<QString>& sortie, qint64 defaut)
{
    if (!sortie || sortie->isEmpty())
        return defaut;
    bool ok = false;
    const qint64 valeur = sortie->toLongLong(&ok);
    return ok ? valeur : defaut;
}

double composanteOu(const std::optional<QString>& sortie, std::uint8_t octetDefaut)
{
    if (sortie && !sortie->isEmpty()) {
        bool ok = false;
        const double valeur = sortie->toDouble(&ok);
        if (ok && std::isfinite(valeur))
            return valeur;
    }
    return octetDefaut / 255.0;
}

// 255 times the component, truncated toward zero; a component outside 0..1
// is held to the byte's range rather than wrapped.
std::uint8_t octet(double composante)
{
    return static_cast<std::uint8_t>(std::clamp(std::trunc(255.0 * composante), 0.0, 255.0));
}

bool booleen(const std::optional<QString>& sortie)
{
    return sortie && (*sortie == QLatin1String("1") || sortie->toLower() == QLatin1String("true"));
}

ReglagesLanceur lireReglages(const QString& chemin)
{
    ReglagesLanceur r;
    r.nombreLignes = entierOu(lire(chemin, kNombreLignes), kLignesDefaut);
    r.nombreColonnes = entierOu(lire(chemin, kNombreColonnes), kColonnesDefaut);
    r.taillePolice = entierOu(lire(chemin, kTaillePolice), kTaillePoliceDefaut);
    r.periodePopularApps = entierOu(lire(chemin, kPeriodePopularApps), kPeriodeDefaut);
    r.alphaFond = entierOu(lire(chemin, kCouleurFondAlpha), kAlphaFondDefaut);

    const Color defaut = Moxel::CouleurDefaut;
    const double rouge = composanteOu(lire(chemin, kCouleurFondRouge), defaut.red);
    const double vert = composanteOu(lire(chemin, kCouleurFondVert), defaut.green);
    const double bleu = composanteOu(lire(chemin, kCouleurFondBleu), defaut.blue);
    r.couleurFond = Color{octet(rouge), octet(vert), octet(bleu), 0};

    r.garderOuvert = booleen(lire(chemin, kNSSwitch1State));
    r.protection = booleen(lire(chemin, kNSSwitch2State));

    r.alphaFond = std::clamp(r.alphaFond, kAlphaFondMin, kAlphaFondMax);
    if (r.nombreLignes < kGrilleMin || r.nombreLignes > kGrilleMax)
        r.nombreLignes = kLignesDefaut;
    if (r.nombreColonnes < kGrilleMin || r.nombreColonnes > kGrilleMax)
        r.nombreColonnes = kColonnesDefaut;
    if (r.taillePolice < kTaillePoliceMin || r.taillePolice > kTaillePoliceMax)
        r.taillePolice = kTaillePoliceDefaut;
    if (std::find(kPeriodesPermises.begin(), kPeriodesPermises.end(), r.periodePopularApps) == kPeriodesPermises.end())
        r.periodePopularApps = kPeriodeDefaut;
    return r;
}

} // namespace

QString Window1::GetBundleIdentifier()
{
    try {
        return platform::use<platform::MainBundle>().identifier();
    } catch (const MoxelError& error) {
        SystemLogWrite(QStringLiteral("Erreur récupération Bundle ID: ") + error.message());
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur récupération Bundle ID: ") + QString::fromUtf8(error.what()));
    }
    return QString();
}

void Window1::ChargerConfiguration()
{
    // Never logs and never fails: whatever goes wrong, the launcher starts
    // with every default.
    ReglagesLanceur reglages = ReglagesLanceur::ParDefaut();
    try {
        const QString chemin = CheminFichier(GetBundleIdentifier());
        if (QFileInfo::exists(chemin))
            reglages = lireReglages(chemin);
    } catch (...) {
        reglages = ReglagesLanceur::ParDefaut();
    }
    reglages.AppliquerA(*this);
}
