#include "settings/window2.h"

#include "widgets/canvas.h"
#include "widgets/color_picker.h"
#include "widgets/switch_control.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

// The 24 controls in their creation order, each with its design values and
// its events bound to this window's handlers.
void Window2::_CreateControls0()
{
    auto* picker = new ColorPicker(this);
    picker->setObjectName(QStringLiteral("ColorPicker1"));
    picker->AllowAlpha = true;
    picker->onColorSelected = [this](const Color& couleur) { ColorPicker1_ColorSelected(couleur); };

    QComboBox* titleSize = NewPopup("PopupMenuTitleSize", 352, 104);
    connect(titleSize, &QComboBox::currentIndexChanged, this, [this] { PopupMenuTitleSize_SelectionChanged(); });
    QComboBox* lines = NewPopup("PopupMenuLinesNum", 352, 20);
    connect(lines, &QComboBox::currentIndexChanged, this, [this] { PopupMenuLinesNum_SelectionChanged(); });
    QComboBox* columns = NewPopup("PopupMenuColsNum", 352, 61);
    connect(columns, &QComboBox::currentIndexChanged, this, [this] { PopupMenuColsNum_SelectionChanged(); });

    QPushButton* ok = NewButton("Btn_Ok", 312, QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Btn_Ok_Pressed(); });
    QPushButton* cancel = NewButton("Btn_Cancel", 180, QStringLiteral("Annuler"));
    connect(cancel, &QPushButton::clicked, this, [this] { Btn_Cancel_Pressed(); });

    NewLabel("Label1", 43, 20, 290, QStringLiteral("Nombre de lignes"));
    NewLabel("Label2", 43, 61, 273, QStringLiteral("Nombre de colonnes"));
    NewLabel("Label3", 43, 104, 297, QStringLiteral("Taille de la police des titres"));
    // As wide as the title-size label above: "Background color" needs more
    // than the 100 points of the Mac's design with the fonts of Linux.
    NewLabel("Label4", 43, 152, 297, QStringLiteral("Couleur du fond"));
    NewSeparator("Separator1", 20, 241, 428);

    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("Slider1"));
    slider->setGeometry(298, 199, 134, 30);
    slider->setRange(0, 100);
    slider->setValue(0);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setTracking(true);
    connect(slider, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });

    NewLabel("Label5", 43, 199, 243, QStringLiteral("Transparence du fond"));
    // Lies over the right part of Label5's box, which that label's text does not reach.
    NewLabel("LabelTransparence", 206, 199, 62, QString::number(slider->value()) + QStringLiteral("/255"));

    QPushButton* defaults = NewButton("Btn_Default", 43, QStringLiteral("Défaut"));
    connect(defaults, &QPushButton::clicked, this, [this] { Btn_Default_Pressed(); });

    auto* keepOpen = new SwitchControl(this);
    keepOpen->setObjectName(QStringLiteral("NSSwitch1"));
    keepOpen->setGeometry(390, 334, 42, 25);
    keepOpen->onAction = [this] { NSSwitch1_Action(); };
    auto* protection = new SwitchControl(this);
    protection->setObjectName(QStringLiteral("NSSwitch2"));
    protection->setGeometry(390, 371, 42, 25);
    protection->onAction = [this] { NSSwitch2_Action(); };

    NewSeparator("Separator2", 27, 408, 405);
    NewLabel("Label6", 43, 339, 257, QStringLiteral("Maintenir Moxel ouvert"));
    NewLabel("Label7", 43, 376, 257, QStringLiteral("Protection des applications masquées"));
    NewSeparator("Separator3", 20, 302, 428);

    QComboBox* period = NewPopup("PopupMenuPopularApps", 352, 273);
    connect(period, &QComboBox::currentIndexChanged, this, [this] { PopupMenuPopularApps_SelectionChanged(); });
    // The longest text of the window: as wide as the labels above and, where
    // the font needs it, on two lines between the separators, centred on the
    // popup's row.
    QLabel* periodLabel =
        NewLabel("Label8", 43, 265, 297, QStringLiteral("Période d'analyse des apps populaires (jours)"));
    periodLabel->setWordWrap(true);
    periodLabel->resize(297, 36);

    auto* swatch = new Canvas(this);
    swatch->setObjectName(QStringLiteral("Canvas1"));
    swatch->setGeometry(352, 152, 80, 22);
    swatch->setFocusPolicy(Qt::NoFocus);
    swatch->onPaint = [this](QPainter& g) { Canvas1_Paint(g); };
    swatch->onMouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };

    ApplyTabOrder();
}

QComboBox* Window2::NewPopup(const char* name, int left, int top)
{
    auto* popup = new QComboBox(this);
    popup->setObjectName(QString::fromLatin1(name));
    popup->setGeometry(left, top, 80, 20);
    return popup;
}

QPushButton* Window2::NewButton(const char* name, int left, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 440, 120, 20);
    return button;
}

QLabel* Window2::NewLabel(const char* name, int left, int top, int width, const QString& text)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    QPalette black = label->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(black);
    label->setText(text);
    label->setGeometry(left, top, width, 20);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QFrame* Window2::NewSeparator(const char* name, int left, int top, int width)
{
    auto* line = new QFrame(this);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(left, top, width, 20);
    return line;
}

// Tab goes in the design's order; labels, separators and the swatch never take the focus.
void Window2::ApplyTabOrder()
{
    const QList<QWidget*> order{PopupMenuTitleSize(), PopupMenuLinesNum(), PopupMenuColsNum(), Btn_Ok(),
                                Btn_Cancel(),         Slider1(),           Btn_Default(),      NSSwitch1(),
                                NSSwitch2(),          PopupMenuPopularApps()};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}
