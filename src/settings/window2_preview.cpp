#include "settings/window2.h"

#include "launcher/required.h"
#include "launcher/window1.h"
#include "widgets/canvas.h"
#include "widgets/color_picker.h"
#include "widgets/switch_control.h"

#include <QLabel>
#include <QPainter>
#include <QSlider>

// Live preview: each change made in the window reaches the launcher at once.

void Window2::PopupMenuLinesNum_SelectionChanged()
{
    Window1::Shared()->AppliquerConfigurationCanvas();
}

void Window2::PopupMenuColsNum_SelectionChanged()
{
    Window1::Shared()->AppliquerConfigurationCanvas();
}

void Window2::PopupMenuTitleSize_SelectionChanged()
{
    Window1::Shared()->AppliquerConfigurationCanvas();
}

// The period itself reaches the launcher only through OK or Default.
void Window2::PopupMenuPopularApps_SelectionChanged()
{
    Window1::Shared()->AppliquerConfigurationCanvas();
}

void Window2::Slider1_ValueChanged()
{
    const int valeur = Required(Slider1(), "Slider1").value();
    Window1::Shared()->mAlphaFond = valeur;
    Required(Window1::Shared()->Canvas1(), "Canvas1").update();
    Required(LabelTransparence(), "LabelTransparence").setText(QString::number(valeur) + QStringLiteral("/255"));
}

bool Window2::Canvas1_MouseDown(qint64, qint64)
{
    Required(ColorPicker1(), "ColorPicker1")
        .Show(Window1::Shared()->mCouleurFond, QStringLiteral("Choisir une couleur de fond:"), 0, 0, 230, 415);
    return false;
}

// The launcher's background takes the colour whole; it paints only its red,
// green and blue, at the slider's transparency.
void Window2::ColorPicker1_ColorSelected(const Color& couleur)
{
    Required(Window2::Shared()->Canvas1(), "Canvas1").update();
    Window1::Shared()->mCouleurFond = couleur;
    Required(Window1::Shared()->Canvas1(), "Canvas1").update();
}

// Linux switches have no native control sizes: the switch keeps its design size.
void Window2::NSSwitch1_Opening() {}

void Window2::NSSwitch1_Action()
{
    Window1::Shared()->mNSSwitch1State = Required(NSSwitch1(), "NSSwitch1").value();
}

void Window2::Canvas1_Paint(QPainter& g)
{
    const Canvas& swatch = Required(Canvas1(), "Canvas1");
    const QRect area(0, 0, swatch.width(), swatch.height());
    g.setRenderHint(QPainter::Antialiasing, false);
    g.fillRect(area, Window1::Shared()->mCouleurFond.toQColor());
    g.setPen(QPen(QColor(128, 128, 128), 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(area.adjusted(0, 0, -1, -1));
}
