#include "launcher/window1.h"

bool Window1::EstAppMasquee(const QString& chemin)
{
    for (const QString& entry : appsMasquees)
        if (entry.compare(chemin, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
