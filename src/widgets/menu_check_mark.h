#pragma once

class QAction;

// Puts or removes a menu item's check mark. A missing item (an accessor that
// found none) raises NilObjectError, as using a nil item does.
void SetCheckMark(QAction* item, bool checked);
