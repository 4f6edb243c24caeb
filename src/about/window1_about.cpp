#include "launcher/window1.h"

#include "about/about_box.h"

bool Window1::_mnuAbout_Action()
{
    // No parent window: the box is modal for the whole application.
    Wnd_AboutBox::Shared()->exec();
    return true;
}
