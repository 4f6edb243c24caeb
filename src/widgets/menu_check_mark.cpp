#include "widgets/menu_check_mark.h"

#include "platform/core/errors.h"

#include <QAction>

void SetCheckMark(QAction* item, bool checked)
{
    if (!item)
        throw NilObjectError(QStringLiteral("The menu item does not exist."));
    // Only an item that carries a mark needs to be checkable: removing a mark
    // leaves the item's look alone.
    if (checked)
        item->setCheckable(true);
    item->setChecked(checked);
}
