#include "launcher/window1.h"

// Each turn first drops the keyboard focus, whether or not the page changes.

void Window1::PageSuivante()
{
    mFocusActif = false;
    mIndexFocus = -1;
    if (pageActuelle < nombrePages - 1)
        AfficherPage(pageActuelle + 1);
}

void Window1::PagePrecedente()
{
    mFocusActif = false;
    mIndexFocus = -1;
    if (pageActuelle > 0)
        AfficherPage(pageActuelle - 1);
}

void Window1::PremierePage()
{
    mFocusActif = false;
    mIndexFocus = -1;
    if (nombrePages > 1 && pageActuelle != 0)
        AfficherPage(0);
}

void Window1::DernierePage()
{
    mFocusActif = false;
    mIndexFocus = -1;
    if (nombrePages > 1 && pageActuelle != nombrePages - 1)
        AfficherPage(nombrePages - 1);
}
