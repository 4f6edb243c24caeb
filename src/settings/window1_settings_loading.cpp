#include "launcher/window1.h"

#include "app/moxel.h"
#include "platform/core/errors.h"
#include "platform/system/main_bundle.h"
#include "platform/system/system_log.h"
#include "preferences/preferences_file.h"
#include "preferences/preferences_keys.h"
#include "preferences/preferences_reading.h"
#include "settings/launcher_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using namespace preferences;

// What the defaults tool prints for the key, trimmed; nothing when its query
// would fail.
std::optional<QString> lire(const Lecture& lecture, QLatin1StringView cle)
{
    for (std::size_t i = 0; i < kClesReglages.size(); ++i) {
        if (kClesReglages[i].nom == cle && lecture.reponses[i])
            return lecture.reponses[i]->trimmed();
    }
    return std::nullopt;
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

ReglagesLanceur lireReglages(const Lecture& lecture)
{
    ReglagesLanceur r;
    r.nombreLignes = entierOu(lire(lecture, kNombreLignes), kLignesDefaut);
    r.nombreColonnes = entierOu(lire(lecture, kNombreColonnes), kColonnesDefaut);
    r.taillePolice = entierOu(lire(lecture, kTaillePolice), kTaillePoliceDefaut);
    r.periodePopularApps = entierOu(lire(lecture, kPeriodePopularApps), kPeriodeDefaut);
    r.alphaFond = entierOu(lire(lecture, kCouleurFondAlpha), kAlphaFondDefaut);

    const Color defaut = Moxel::CouleurDefaut;
    const double rouge = composanteOu(lire(lecture, kCouleurFondRouge), defaut.red);
    const double vert = composanteOu(lire(lecture, kCouleurFondVert), defaut.green);
    const double bleu = composanteOu(lire(lecture, kCouleurFondBleu), defaut.blue);
    r.couleurFond = Color{octet(rouge), octet(vert), octet(bleu), 0};

    r.garderOuvert = booleen(lire(lecture, kNSSwitch1State));
    r.protection = booleen(lire(lecture, kNSSwitch2State));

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
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur récupération Bundle ID: ") + MessageOf(error));
    }
    return QString();
}

void Window1::ChargerConfiguration()
{
    // Never fails: whatever goes wrong, the launcher starts with every
    // default. A file that is there but could not be read is said so, since
    // its settings are not the ones in force.
    ReglagesLanceur reglages = ReglagesLanceur::ParDefaut();
    lecturePreferences.reset();
    try {
        const Lecture& lecture = lecturePreferences.emplace(LirePreferences(CheminFichier(GetBundleIdentifier())));
        if (!lecture.erreur.isEmpty())
            SystemLogWrite(QStringLiteral("Erreur chargement configuration: ") + lecture.erreur);
        reglages = lireReglages(lecture);
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur chargement configuration: ") + MessageOf(error));
        reglages = ReglagesLanceur::ParDefaut();
    }
    reglages.AppliquerA(*this);
}
