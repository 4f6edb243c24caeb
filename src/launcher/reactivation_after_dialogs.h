#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Gives every other window of the program (a dialog, a message box, the
// settings window, the colour panel) the launcher as its transient parent as
// it shows, and makes the launcher the active window again, with the search
// field focused, once the last of them has gone. A window manager usually
// does the latter on its own; without one nothing does, and a window that is
// not active answers none of its menu shortcuts.
class ReactivationAfterDialogs : public QObject {
public:
    // `field` gives the widget to focus; `closing` tells when the launcher is
    // ending and must be left alone.
    ReactivationAfterDialogs(QWidget& launcher, std::function<QWidget*()> field, std::function<bool()> closing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepAboveLauncher(QWidget& window);
    void reactivate();

    QWidget& launcher_;
    std::function<QWidget*()> field_;
    std::function<bool()> closing_;
};
