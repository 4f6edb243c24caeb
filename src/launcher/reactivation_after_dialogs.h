#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Makes the launcher window the active window again, with the search field
// focused, once the last other window of the program (a dialog, the settings
// window, the colour panel) has gone. A window manager usually does this on
// its own; without one nothing does, and a window that is not active answers
// none of its menu shortcuts.
class ReactivationAfterDialogs : public QObject {
public:
    // `field` gives the widget to focus; `closing` tells when the launcher is
    // ending and must be left alone.
    ReactivationAfterDialogs(QWidget& launcher, std::function<QWidget*()> field, std::function<bool()> closing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reactivate();

    QWidget& launcher_;
    std::function<QWidget*()> field_;
    std::function<bool()> closing_;
};
