#include "launcher/window1.h"

// Each turn first drops the keyboard focus, whether or not the page changes.

void Window1::PageSuivante()
{
    DropKeyboardFocus();
    if (pageActuelle < nombrePages - 1)
        AfficherPage(pageActuelle + 1);
}

void Window1::PagePrecedente()
{
    DropKeyboardFocus();
    if (pageActuelle > 0)
        AfficherPage(pageActuelle - 1);
}

void Window1::PremierePage()
{
    DropKeyboardFocus();
    if (nombrePages > 1 && pageActuelle != 0)
        AfficherPage(0);
}

void Window1::DernierePage()
{
    DropKeyboardFocus();
    if (nombrePages > 1 && pageActuelle != nombrePages - 1)
        AfficherPage(nombrePages - 1);
}
