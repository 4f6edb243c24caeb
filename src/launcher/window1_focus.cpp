#include "launcher/window1.h"

#include "widgets/canvas.h"

void Window1::DeplacerFocus(qint64 dx, qint64 dy)
{
    const qint64 C = mNombreColonnes;
    // Without a column there is no grid to move over.
    if (apps.empty() || C <= 0)
        return;
    const qint64 count = static_cast<qint64>(apps.size());

    // Integer division and remainder truncate toward zero, as the grid's own.
    qint64 column = mIndexFocus % C + dx;
    qint64 row = mIndexFocus / C + dy;
    if (column < 0) {
        column = C - 1;
        --row;
    } else if (column >= C) {
        column = 0;
        ++row;
    }

    qint64 n = row * C + column;
    if (n >= count)
        n = 0;
    if (n < 0)
        n = count - 1;
    if (n != mIndexFocus) {
        mIndexFocus = n;
        Canvas1()->update();
    }
}

void Window1::DropKeyboardFocus()
{
    const qint64 ring = mFocusActif ? mIndexFocus : -1;
    mFocusActif = false;
    mIndexFocus = -1;
    // The ring is painted from this state, but only when its cell is
    // repainted: a search's matches or a page that does not turn are not.
    UpdateCanvasItem(ring);
}
