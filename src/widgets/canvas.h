#pragma once

#include <QWidget>
#include <functional>

class QMenu;
class QAction;

// A drawing canvas: a widget whose paint, pointer and context-menu events go
// to handlers that its window registers. It never takes the keyboard focus
// unless asked to.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    std::function<void(QPainter&)> onPaint;
    // x, y in the canvas's points; returns true when handled.
    std::function<bool(int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseMove;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;
    // Adds items to the base menu for a contextual click at x, y.
    std::function<bool(QMenu* base, int x, int y)> onConstructContextualMenu;
    std::function<bool(QAction* chosen)> onContextualMenuItemSelected;

    // The framework's contextual-click test for the press being handled.
    bool isContextualClick() const { return contextualClick_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showContextualMenu(QPoint at, QPoint globalAt);

    bool contextualClick_ = false;
};
