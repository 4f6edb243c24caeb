#include "widgets/color_picker.h"

#include "platform/desktop/colour_panel.h"

#include <QColorDialog>
#include <QSignalBlocker>

ColorPicker::ColorPicker(QObject* parent)
    : QObject(parent)
{
    // The connection ends with the picker, so a colour picked after its window
    // has gone reaches nothing.
    QColorDialog* panel = platform::use<platform::ColourPanel>().dialog();
    connect(panel, &QColorDialog::currentColorChanged, this, [this](const QColor& colour) {
        if (onColorSelected)
            onColorSelected(Color::fromQColor(colour));
    });
}

void ColorPicker::Show(const Color& initial, const QString& title, int left, int top, int width, int height)
{
    QColorDialog* panel = platform::use<platform::ColourPanel>().dialog();
    panel->setOption(QColorDialog::ShowAlphaChannel, AllowAlpha);
    {
        // Starting from the current colour is no pick of the user's.
        const QSignalBlocker quiet(panel);
        panel->setCurrentColor(initial.toQColor());
    }
    panel->setWindowTitle(title);
    panel->setGeometry(left, top, width, height);
    panel->show();
    panel->raise();
}
