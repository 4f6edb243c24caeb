#pragma once

#include <QLabel>
#include <functional>

// A label whose mouse down, enter and exit events go to handlers that its
// window registers.
class MouseLabel : public QLabel {
    Q_OBJECT
public:
    explicit MouseLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // Returns true when handled.
    std::function<bool()> onMouseDown;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
