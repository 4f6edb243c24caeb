#include "launcher/window1.h"
#include "platform/workspace.h"

#include <QFileInfo>

bool Window1::LancerApplication(const AppInfoRef& app)
{
    if (!app || app->chemin.isEmpty())
        return false;
    // A bundle removed since the scan is not an error: nothing is opened.
    const QFileInfo bundle(app->chemin);
    if (!bundle.exists())
        return false;
    // Nothing tests the outcome of the launch itself.
    platform::use<platform::Workspace>().openWithActivation(bundle.canonicalFilePath());
    return true;
}
