#include "launcher/window1.h"

#include "actions/hidden_path_key.h"

bool Window1::EstAppMasquee(const QString& chemin)
{
    // Folded once per version of the list rather than compared with every
    // entry: a long list would make the scan cost its length per bundle.
    // A list changed in any way no longer shares the folded one's data.
    if (appsMasquees.constData() != appsMasqueesSource.constData() || appsMasquees.size() != appsMasqueesSource.size()) {
        appsMasqueesRepliees.clear();
        for (const QString& entry : std::as_const(appsMasquees))
            appsMasqueesRepliees.insert(HiddenPathKey(entry));
        appsMasqueesSource = appsMasquees;
    }
    return appsMasqueesRepliees.contains(HiddenPathKey(chemin));
}
