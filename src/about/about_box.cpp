#include "about/about_box.h"

#include "about/maker_addresses.h"
#include "app/moxel.h"
#include "app/named_pictures.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/url_opener.h"
#include "widgets/canvas.h"
#include "widgets/mouse_label.h"

#include <QPainter>
#include <QPointer>

namespace {

QPointer<Wnd_AboutBox> g_shared;

// The pictures are drawn at twice the points, so they fill their canvas.
void giveBackdrop(Canvas* canvas, const Picture& picture)
{
    canvas->onPaint = [canvas, picture](QPainter& painter) {
        if (picture)
            painter.drawImage(canvas->rect(), *picture);
    };
}

void placeLabel(QLabel* label, const QString& name, const QRect& frame, const QString& text,
                Qt::Alignment alignment)
{
    label->setObjectName(name);
    label->setGeometry(frame);
    label->setText(text);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}

// A size in the window's points, the unit of every position in it.
void setFontSize(QWidget* control, int points)
{
    QFont font = control->font();
    font.setPixelSize(points);
    control->setFont(font);
}

} // namespace

Wnd_AboutBox::Wnd_AboutBox()
{
    _Layout();
    CreateControls();
    Event_Opening();
}

Wnd_AboutBox* Wnd_AboutBox::Shared()
{
    if (!g_shared) {
        g_shared = new Wnd_AboutBox();
        g_shared->setAttribute(Qt::WA_DeleteOnClose);
    }
    return g_shared;
}

void Wnd_AboutBox::_Layout()
{
    setObjectName(QStringLiteral("Wnd_AboutBox"));
    // White is set as the background colour but not used: the window keeps
    // the system's own background.
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(332, 400);
    // Centred on the main screen.
    const QRectF screen = platform::use<platform::Screens>().mainScreenFrame();
    move(int(screen.x() + (screen.width() - width()) / 2), int(screen.y() + (screen.height() - height()) / 2));
}

void Wnd_AboutBox::CreateControls()
{
    _CreateControls0();
}

void Wnd_AboutBox::_CreateControls0()
{
    auto* icon = new Canvas(this);
    icon->setObjectName(QStringLiteral("Canvas1"));
    icon->setGeometry(134, 28, 64, 64);
    giveBackdrop(icon, icon_322xic12());

    placeLabel(new QLabel(this), QStringLiteral("Label_Title"), QRect(116, 101, 100, 20), QStringLiteral("Moxel"),
               Qt::AlignHCenter);

    placeLabel(new QLabel(this), QStringLiteral("Label_version"), QRect(136, 143, 82, 20),
               QStringLiteral("Version "), Qt::AlignLeft);
    Label_version_Opening();

    auto* link = new MouseLabel(this);
    placeLabel(link, QStringLiteral("Label_url"), QRect(43, 175, 245, 20),
               QStringLiteral("Cliquez ici pour visiter notre site web"), Qt::AlignHCenter);
    link->onMouseDown = [this] { return Label_url_MouseDown(); };
    link->onMouseEnter = [this] { Label_url_MouseEnter(); };
    link->onMouseExit = [this] { Label_url_MouseExit(); };
    Label_url_Opening();

    placeLabel(new QLabel(this), QStringLiteral("Label_Copyright"), QRect(67, 353, 221, 20),
               QStringLiteral("© Moxel developers"), Qt::AlignLeft);
    Label_Copyright_Opening();

    auto* donation = new Canvas(this);
    donation->setObjectName(QStringLiteral("Canvas2"));
    donation->setGeometry(72, 216, 188, 109);
    giveBackdrop(donation, donation185px());
    donation->onMouseDown = [this](int, int) { return Canvas2_MouseDown(); };
    donation->onMouseEnter = [this] { Canvas2_MouseEnter(); };
    donation->onMouseExit = [this] { Canvas2_MouseExit(); };
}

Canvas* Wnd_AboutBox::Canvas1() const
{
    return findChild<Canvas*>(QStringLiteral("Canvas1"));
}

QLabel* Wnd_AboutBox::Label_Title() const
{
    return findChild<QLabel*>(QStringLiteral("Label_Title"));
}

QLabel* Wnd_AboutBox::Label_version() const
{
    return findChild<QLabel*>(QStringLiteral("Label_version"));
}

MouseLabel* Wnd_AboutBox::Label_url() const
{
    return findChild<MouseLabel*>(QStringLiteral("Label_url"));
}

QLabel* Wnd_AboutBox::Label_Copyright() const
{
    return findChild<QLabel*>(QStringLiteral("Label_Copyright"));
}

Canvas* Wnd_AboutBox::Canvas2() const
{
    return findChild<Canvas*>(QStringLiteral("Canvas2"));
}

void Wnd_AboutBox::Label_version_Opening()
{
    setFontSize(Label_version(), 11);
    Label_version()->setText(QStringLiteral("Version ") + App().versionRecord.version);
}

void Wnd_AboutBox::Label_url_Opening()
{
    QLabel* link = Label_url();
    setFontSize(link, 11);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    link->setPalette(palette);
}

bool Wnd_AboutBox::Label_url_MouseDown()
{
    platform::use<platform::UrlOpener>().openUrl(maker::websiteUrl());
    return false;
}

void Wnd_AboutBox::Label_url_MouseEnter()
{
    Label_url()->setCursor(Qt::PointingHandCursor);
}

void Wnd_AboutBox::Label_url_MouseExit()
{
    Label_url()->setCursor(Qt::ArrowCursor);
}

void Wnd_AboutBox::Label_Copyright_Opening()
{
    setFontSize(Label_Copyright(), 12);
}

bool Wnd_AboutBox::Canvas2_MouseDown()
{
    platform::use<platform::UrlOpener>().openUrl(maker::donationUrl());
    return false;
}

void Wnd_AboutBox::Canvas2_MouseEnter()
{
    Canvas2()->setCursor(Qt::PointingHandCursor);
}

void Wnd_AboutBox::Canvas2_MouseExit()
{
    Canvas2()->setCursor(Qt::ArrowCursor);
}

void Wnd_AboutBox::Event_Opening()
{
    if (!App().LangFR)
        Label_url()->setText(QStringLiteral("Click here to visit our website"));
}
