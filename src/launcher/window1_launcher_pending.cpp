#include "launcher/window1.h"

#include "app/moxel.h"

#include <QCoreApplication>

// Operations whose work is not built yet: each logs that it was asked for
// and does nothing. The work that builds one moves it out of this file.

void Window1::Canvas1_Paint(QPainter&)
{
}

bool Window1::Canvas1_MouseDown(qint64, qint64)
{
    notAvailableYet("Canvas1_MouseDown");
    return false;
}

void Window1::Canvas1_MouseMove(qint64, qint64)
{
}

void Window1::Timer1_Action()
{
}

void Window1::Event_Resized()
{
}

bool Window1::Event_MouseWheel(qint64, qint64, qint64, qint64)
{
    notAvailableYet("Event_MouseWheel");
    return false;
}

void Window1::AfficherPage(qint64)
{
    notAvailableYet("AfficherPage");
}

void Window1::PageSuivante()
{
    notAvailableYet("PageSuivante");
}

void Window1::PagePrecedente()
{
    notAvailableYet("PagePrecedente");
}

void Window1::PremierePage()
{
    notAvailableYet("PremierePage");
}

void Window1::DernierePage()
{
    notAvailableYet("DernierePage");
}

void Window1::CalculerDimensionsCanvas()
{
    notAvailableYet("CalculerDimensionsCanvas");
}

void Window1::InitialiserAffichageAdaptatif()
{
}

void Window1::AfficherBadgeSuppression()
{
    notAvailableYet("AfficherBadgeSuppression");
}

void Window1::CacherBadgeSuppression()
{
    notAvailableYet("CacherBadgeSuppression");
}

void Window1::ChargerBadgeSuppression()
{
    notAvailableYet("ChargerBadgeSuppression");
}

void Window1::AnimerBadgeHover(bool)
{
    notAvailableYet("AnimerBadgeHover");
}

void Window1::DeplacerFocus(qint64, qint64)
{
    notAvailableYet("DeplacerFocus");
}

void Window1::Event_Opening()
{
    // The opening sequence grows as each step's work lands.
    App().Window1 = this;
}

void Window1::FermetureSecurisee()
{
    if (mFermetureEnCours)
        return;
    mFermetureEnCours = true;
    QCoreApplication::quit();
}
