#include "settings/launcher_settings.h"

#include "app/moxel.h"
#include "launcher/window1.h"
#include "preferences/preferences_keys.h"

ReglagesLanceur ReglagesLanceur::ParDefaut()
{
    using namespace preferences;
    ReglagesLanceur r;
    r.nombreLignes = kLignesDefaut;
    r.nombreColonnes = kColonnesDefaut;
    r.taillePolice = kTaillePoliceDefaut;
    r.couleurFond = Moxel::CouleurDefaut;
    r.alphaFond = kAlphaFondDefaut;
    r.garderOuvert = kGarderOuvertDefaut;
    r.protection = kProtectionDefaut;
    r.periodePopularApps = kPeriodeDefaut;
    return r;
}

ReglagesLanceur ReglagesLanceur::Du(const Window1& lanceur)
{
    ReglagesLanceur r;
    r.nombreLignes = lanceur.mNombreLignes;
    r.nombreColonnes = lanceur.mNombreColonnes;
    r.taillePolice = lanceur.mTaillePolice;
    r.couleurFond = lanceur.mCouleurFond;
    r.alphaFond = lanceur.mAlphaFond;
    r.garderOuvert = lanceur.mNSSwitch1State;
    r.protection = lanceur.mNSSwitch2State;
    r.periodePopularApps = lanceur.mPeriodePopularApps;
    return r;
}

void ReglagesLanceur::AppliquerA(Window1& lanceur) const
{
    lanceur.mNombreLignes = nombreLignes;
    lanceur.mNombreColonnes = nombreColonnes;
    lanceur.mTaillePolice = taillePolice;
    lanceur.mCouleurFond = couleurFond;
    lanceur.mAlphaFond = alphaFond;
    lanceur.mNSSwitch1State = garderOuvert;
    lanceur.mNSSwitch2State = protection;
    lanceur.mPeriodePopularApps = periodePopularApps;
}
