#include "launcher/window1.h"

// Operations whose work is not built yet: each logs that it was asked for
// and does nothing. The work that builds one moves it out of this file.

bool Window1::_mnuReglages_Action()
{
    notAvailableYet("_mnuReglages_Action");
    return true;
}

void Window1::AppliquerConfigurationCanvas()
{
    notAvailableYet("AppliquerConfigurationCanvas");
}
