#include "launcher/window1.h"

qint64 Window1::ComparerAppsParNom(const AppInfoRef& a, const AppInfoRef& b)
{
    // Case-insensitive, no locale and no accent folding: code points after case folding.
    return QString::compare(a->nom, b->nom, Qt::CaseInsensitive);
}
