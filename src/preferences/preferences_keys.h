#pragma once

#include <QLatin1StringView>
#include <QtGlobal>
#include <array>

// The preferences file's keys, with the defaults and accepted ranges that the
// settings loader applies. The one place that names them.
namespace preferences {

// The reverse-domain name that names the preferences file ("<it>.plist").
inline constexpr QLatin1StringView kIdentifiantFixe{"fr.moxel.launcher"};

inline constexpr QLatin1StringView kCleAppsMasquees{"AppsMasquees"};

enum class Forme { Entier, Reel, Booleen };

struct Cle {
    QLatin1StringView nom;
    Forme forme;
};

// The ten settings entries, in the order the settings writer writes them.
inline constexpr std::array<Cle, 10> kClesReglages{{
    {QLatin1StringView("NombreLignes"), Forme::Entier},
    {QLatin1StringView("NombreColonnes"), Forme::Entier},
    {QLatin1StringView("TaillePolice"), Forme::Entier},
    {QLatin1StringView("CouleurFondRouge"), Forme::Reel},
    {QLatin1StringView("CouleurFondVert"), Forme::Reel},
    {QLatin1StringView("CouleurFondBleu"), Forme::Reel},
    {QLatin1StringView("CouleurFondAlpha"), Forme::Entier},
    {QLatin1StringView("PeriodePopularApps"), Forme::Entier},
    {QLatin1StringView("NSSwitch1State"), Forme::Booleen},
    {QLatin1StringView("NSSwitch2State"), Forme::Booleen},
}};

inline constexpr QLatin1StringView kNombreLignes = kClesReglages[0].nom;
inline constexpr QLatin1StringView kNombreColonnes = kClesReglages[1].nom;
inline constexpr QLatin1StringView kTaillePolice = kClesReglages[2].nom;
inline constexpr QLatin1StringView kCouleurFondRouge = kClesReglages[3].nom;
inline constexpr QLatin1StringView kCouleurFondVert = kClesReglages[4].nom;
inline constexpr QLatin1StringView kCouleurFondBleu = kClesReglages[5].nom;
inline constexpr QLatin1StringView kCouleurFondAlpha = kClesReglages[6].nom;
inline constexpr QLatin1StringView kPeriodePopularApps = kClesReglages[7].nom;
inline constexpr QLatin1StringView kNSSwitch1State = kClesReglages[8].nom;
inline constexpr QLatin1StringView kNSSwitch2State = kClesReglages[9].nom;

// Defaults (the background colour's default is Moxel::CouleurDefaut).
inline constexpr qint64 kLignesDefaut = 5;          // kept when 1..20
inline constexpr qint64 kColonnesDefaut = 7;        // kept when 1..20
inline constexpr qint64 kTaillePoliceDefaut = 14;   // kept when 8..24
inline constexpr qint64 kAlphaFondDefaut = 0;       // clamped to 0..255
inline constexpr qint64 kPeriodeDefaut = 30;        // kept when 7, 30 or 90
inline constexpr bool kGarderOuvertDefaut = false;
inline constexpr bool kProtectionDefaut = false;

inline constexpr qint64 kGrilleMin = 1;
inline constexpr qint64 kGrilleMax = 20;
inline constexpr qint64 kTaillePoliceMin = 8;
inline constexpr qint64 kTaillePoliceMax = 24;
inline constexpr qint64 kAlphaFondMin = 0;
inline constexpr qint64 kAlphaFondMax = 255;
inline constexpr std::array<qint64, 3> kPeriodesPermises{7, 30, 90};

} // namespace preferences
