#pragma once

#include <QStringList>

class QWidget;

// Every label of `window` whose text is not shown whole, measured with the
// label's own font: text cut by the label's box, or drawn over another
// control (over another label's text, or any other control's box). Each
// entry names the label and what is wrong; empty when all show whole.
QStringList LabelsNotShownWhole(const QWidget& window);
