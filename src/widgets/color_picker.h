#pragma once

#include "platform/core/color.h"

#include <QObject>
#include <QString>
#include <functional>

// The settings window's colour picker: it has no place in the window and
// shows the program's one shared colour panel. While the picker lives, each
// colour the panel reports goes to onColorSelected.
class ColorPicker : public QObject {
    Q_OBJECT
public:
    explicit ColorPicker(QObject* parent = nullptr);

    // Offer the panel's opacity control.
    bool AllowAlpha = true;

    std::function<void(const Color&)> onColorSelected;

    // Shows the panel starting from `initial`, with a title and a requested
    // place (where it finally stands is the window system's).
    void Show(const Color& initial, const QString& title, int left, int top, int width, int height);
};
