#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

// The menu handlers a window registered under item names. A choice on the
// menu bar runs the handler registered under the chosen item's name on the
// window that holds the bar. One handler per name: registering a name again
// replaces its handler, so an item never runs two.
class MenuHandlers : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool()>;

    // The window's registrations; made on first use when `create` is set.
    static MenuHandlers* Of(QWidget* window, bool create);

    void Register(const QString& itemName, Handler handler);
    // The handler under `itemName`, or none.
    const Handler* Find(const QString& itemName) const;
    // Runs the handler under `itemName` and gives its result; false without one.
    bool Run(const QString& itemName) const;
    // Registered names, in the order of their first registration.
    QStringList Names() const;

private:
    explicit MenuHandlers(QWidget* window);
    std::vector<std::pair<QString, Handler>> handlers_;
};
