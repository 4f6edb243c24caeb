#include "launcher/window1.h"

// Operations whose work is not built yet: each logs that it was asked for
// and does nothing. The work that builds one moves it out of this file.

bool Window1::_mnuAbout_Action()
{
    notAvailableYet("_mnuAbout_Action");
    return true;
}

bool Window1::_mnuCheckUpdate_Action()
{
    notAvailableYet("_mnuCheckUpdate_Action");
    return true;
}
