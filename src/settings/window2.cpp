#include "settings/window2.h"

#include "platform/core/errors.h"
#include "widgets/canvas.h"
#include "widgets/color_picker.h"
#include "widgets/switch_control.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

namespace {

// Kept weakly: a closed settings window is gone, and the next use builds anew.
QPointer<Window2> g_shared;

// The control of that name among the window's controls, as its kind.
template <class T>
T* ControlNamed(const QObject& window, const char* name)
{
    QObject* found = window.findChild<QObject*>(QString::fromLatin1(name));
    if (!found)
        return nullptr;
    T* control = qobject_cast<T*>(found);
    if (!control)
        throw IllegalCastError(QString::fromLatin1(name) + QStringLiteral(" is not of the kind asked for"));
    return control;
}

} // namespace

Window2::Window2()
{
    setObjectName(QStringLiteral("Window2"));
    setAttribute(Qt::WA_DeleteOnClose);
    _Layout();
    CreateControls();
}

Window2::~Window2()
{
    // A canvas paint must not reach the half-destroyed window.
    if (Canvas* swatch = findChild<Canvas*>(QStringLiteral("Canvas1")))
        swatch->onPaint = nullptr;
}

Window2* Window2::Shared()
{
    if (!g_shared) {
        auto* window = new Window2();
        // Recorded before the opening: the opening lays the launcher out from
        // this window's popups, reached through this accessor.
        g_shared = window;
        window->show();
        window->Event_Opening();
    }
    return g_shared;
}

Window2* Window2::SharedIfOpen()
{
    return g_shared;
}

void Window2::_Layout()
{
    setWindowTitle(QStringLiteral("Réglages"));
    // A dialog of the launcher's: X window managers are told whose window it
    // is (WM_TRANSIENT_FOR) only for dialogs, and keep it above the
    // full-screen launcher then.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(468, 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Window2::CreateControls()
{
    _CreateControls0();
    // The controls' own opening events come before the window's.
    NSSwitch1_Opening();
    NSSwitch2_Opening();
}

bool Window2::IsEventImplemented(const QString& eventName) const
{
    return eventName == QStringLiteral("Opening");
}

void Window2::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Btn_Cancel()->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Btn_Ok()->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

ColorPicker* Window2::ColorPicker1() const { return ControlNamed<ColorPicker>(*this, "ColorPicker1"); }
QComboBox* Window2::PopupMenuTitleSize() const { return ControlNamed<QComboBox>(*this, "PopupMenuTitleSize"); }
QComboBox* Window2::PopupMenuLinesNum() const { return ControlNamed<QComboBox>(*this, "PopupMenuLinesNum"); }
QComboBox* Window2::PopupMenuColsNum() const { return ControlNamed<QComboBox>(*this, "PopupMenuColsNum"); }
QPushButton* Window2::Btn_Ok() const { return ControlNamed<QPushButton>(*this, "Btn_Ok"); }
QPushButton* Window2::Btn_Cancel() const { return ControlNamed<QPushButton>(*this, "Btn_Cancel"); }
QLabel* Window2::Label1() const { return ControlNamed<QLabel>(*this, "Label1"); }
QLabel* Window2::Label2() const { return ControlNamed<QLabel>(*this, "Label2"); }
QLabel* Window2::Label3() const { return ControlNamed<QLabel>(*this, "Label3"); }
QLabel* Window2::Label4() const { return ControlNamed<QLabel>(*this, "Label4"); }
QFrame* Window2::Separator1() const { return ControlNamed<QFrame>(*this, "Separator1"); }
SwitchControl* Window2::NSSwitch1() const { return ControlNamed<SwitchControl>(*this, "NSSwitch1"); }
SwitchControl* Window2::NSSwitch2() const { return ControlNamed<SwitchControl>(*this, "NSSwitch2"); }
QFrame* Window2::Separator3() const { return ControlNamed<QFrame>(*this, "Separator3"); }
QComboBox* Window2::PopupMenuPopularApps() const { return ControlNamed<QComboBox>(*this, "PopupMenuPopularApps"); }
QLabel* Window2::Label8() const { return ControlNamed<QLabel>(*this, "Label8"); }
Canvas* Window2::Canvas1() const { return ControlNamed<Canvas>(*this, "Canvas1"); }
QSlider* Window2::Slider1() const { return ControlNamed<QSlider>(*this, "Slider1"); }
QLabel* Window2::Label5() const { return ControlNamed<QLabel>(*this, "Label5"); }
QLabel* Window2::LabelTransparence() const { return ControlNamed<QLabel>(*this, "LabelTransparence"); }
QPushButton* Window2::Btn_Default() const { return ControlNamed<QPushButton>(*this, "Btn_Default"); }
QFrame* Window2::Separator2() const { return ControlNamed<QFrame>(*this, "Separator2"); }
QLabel* Window2::Label6() const { return ControlNamed<QLabel>(*this, "Label6"); }
QLabel* Window2::Label7() const { return ControlNamed<QLabel>(*this, "Label7"); }
