#include "launcher/window1.h"

// Operations whose work is not built yet: each logs that it was asked for
// and does nothing. The work that builds one moves it out of this file.

void Window1::TextField1_TextChanged()
{
}

bool Window1::TextField1_KeyDown(const QString&)
{
    notAvailableYet("TextField1_KeyDown");
    return false;
}

void Window1::TextField1_FocusReceived()
{
}

void Window1::TextField1_FocusLost()
{
}

void Window1::CanvasBadge_MouseEnter()
{
}

void Window1::CanvasBadge_MouseExit()
{
}

void Window1::CanvasBadge_Paint(QPainter&)
{
}

bool Window1::CanvasBadge_MouseDown(qint64, qint64)
{
    notAvailableYet("CanvasBadge_MouseDown");
    return false;
}

QString Window1::SupprimerAccents(const QString& texte)
{
    notAvailableYet("SupprimerAccents");
    return texte;
}

void Window1::FiltrerEtAfficherRecherche(const QString&)
{
    notAvailableYet("FiltrerEtAfficherRecherche");
}

void Window1::PositionnerTextFieldRecherche()
{
}

void Window1::ConfigurerTextFieldRecherche()
{
    notAvailableYet("ConfigurerTextFieldRecherche");
}
