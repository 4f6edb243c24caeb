#include "launcher/window1.h"

#include "launcher/reactivation_after_dialogs.h"
#include "platform/system/system_log.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>

namespace {

// Timer1's wait before the canvas takes the whole screen: 200 ms lets the
// window system's first resizes of the shown window come first, unseen.
constexpr std::chrono::milliseconds kCanvasToScreenDelay{200};
// TimerOptionKey's reading of the Option (Alt) key: 200 ms shows the hidden
// view's item about as the menu is looked at, for five light reads a second.
constexpr std::chrono::milliseconds kOptionKeyPollInterval{200};

} // namespace

Window1::Window1()
{
    setObjectName(QStringLiteral("Window1.Window1"));
    _Layout();
    CreateControls();
    AddMenuHandlers(this);
    new ReactivationAfterDialogs(*this, [this] { return TextField1(); }, [this] { return mFermetureEnCours; });
    // The menu's Quit and the window system's close end the program without
    // the guarded close: a change of the hidden list not saved yet gets its
    // last chance as the event loop ends.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { SauvegarderAppsMasqueesAvantFermeture(); });
}

Window1::~Window1()
{
    // QWidget's destructor closes the window and moves the keyboard focus while
    // the controls still live: their handlers must not reach this half-destroyed
    // window then.
    for (TextField* field : findChildren<TextField*>()) {
        field->onTextChanged = nullptr;
        field->onKeyDown = nullptr;
        field->onFocusReceived = nullptr;
        field->onFocusLost = nullptr;
        field->isWindowShortcut = nullptr;
        field->backgroundColour = nullptr;
    }
    for (Canvas* canvas : findChildren<Canvas*>()) {
        canvas->onPaint = nullptr;
        canvas->onMouseDown = nullptr;
        canvas->onMouseMove = nullptr;
        canvas->onMouseEnter = nullptr;
        canvas->onMouseExit = nullptr;
        canvas->onConstructContextualMenu = nullptr;
        canvas->onContextualMenuItemSelected = nullptr;
    }
}

Window1* Window1::Shared()
{
    if (sharedInstance_)
        return sharedInstance_;
    auto* window = new Window1();
    sharedInstance_ = window;
    // Opened before it is shown, so that the window system first sees it over
    // the whole screen: a window manager's late report of the design size
    // would otherwise reach the cells of the first page.
    window->Event_Opening();
    window->show();
    // The search field holds the keyboard focus from the opening on.
    window->activateWindow();
    window->TextField1()->setFocus(Qt::ActiveWindowFocusReason);
    return window;
}

Window1* Window1::SharedIfOpen()
{
    return sharedInstance_;
}

void Window1::_Layout()
{
    setWindowTitle(QStringLiteral("Moxel"));
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // White lies under the canvas at every paint: its background may be
    // see-through, and without a fill beneath, each paint would blend with
    // the last one and leave traces of what is gone.
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    // The menu bar belongs to this window from now on.
    AttachMainMenu();
}

void Window1::CreateControls()
{
    _CreateControls0();
}

void Window1::_CreateControls0()
{
    auto* canvas = new Canvas(this);
    canvas->setObjectName(QStringLiteral("Canvas1"));
    canvas->setGeometry(0, 0, 600, 400);
    canvas->setAttribute(Qt::WA_TranslucentBackground, true);
    canvas->onPaint = [this](QPainter& g) { Canvas1_Paint(g); };
    canvas->onMouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };
    canvas->onMouseMove = [this](int x, int y) { Canvas1_MouseMove(x, y); };
    canvas->onConstructContextualMenu = [this](QMenu* base, int x, int y) {
        return Canvas1_ConstructContextualMenu(base, x, y);
    };
    canvas->onContextualMenuItemSelected = [this](QAction* item) {
        return Canvas1_ContextualMenuItemSelected(item);
    };

    auto* field = new TextField(canvas);
    field->setObjectName(QStringLiteral("TextField1"));
    QPalette fieldColours = field->palette();
    fieldColours.setColor(QPalette::Base, Qt::white);
    fieldColours.setColor(QPalette::Text, Qt::black);
    field->setPalette(fieldColours);
    field->setGeometry(204, 20, 213, 22);
    field->setFrame(true);
    field->onTextChanged = [this] { TextField1_TextChanged(); };
    field->onKeyDown = [this](const QString& key) { return TextField1_KeyDown(key); };
    field->onFocusReceived = [this] { TextField1_FocusReceived(); };
    field->onFocusLost = [this] { TextField1_FocusLost(); };
    // The menu's shortcuts answer while the field holds the focus; the field
    // keeps its editing keys that no shown item answers.
    field->isWindowShortcut = [this](const QKeySequence& keys) { return MainMenuAnswersShortcut(keys); };

    auto* badge = new Canvas(canvas);
    badge->setObjectName(QStringLiteral("CanvasBadge"));
    badge->setGeometry(406, 10, 50, 50);
    badge->setFocusPolicy(Qt::ClickFocus);
    badge->hide();
    badge->onMouseEnter = [this] { CanvasBadge_MouseEnter(); };
    badge->onMouseExit = [this] { CanvasBadge_MouseExit(); };
    badge->onPaint = [this](QPainter& g) { CanvasBadge_Paint(g); };
    badge->onMouseDown = [this](int x, int y) { return CanvasBadge_MouseDown(x, y); };

    auto* timer1 = new QTimer(this);
    timer1->setObjectName(QStringLiteral("Timer1"));
    timer1->setSingleShot(true);
    timer1->setInterval(kCanvasToScreenDelay);
    connect(timer1, &QTimer::timeout, this, [this] { Timer1_Action(); });
    timer1->start();

    auto* optionTimer = new QTimer(this);
    optionTimer->setObjectName(QStringLiteral("TimerOptionKey"));
    optionTimer->setSingleShot(false);
    optionTimer->setInterval(kOptionKeyPollInterval);
    connect(optionTimer, &QTimer::timeout, this, [this] { TimerOptionKey_Action(); });
    optionTimer->start();
}

Canvas* Window1::Canvas1() const
{
    return findChild<Canvas*>(QStringLiteral("Canvas1"));
}

TextField* Window1::TextField1() const
{
    return findChild<TextField*>(QStringLiteral("TextField1"));
}

Canvas* Window1::CanvasBadge() const
{
    return findChild<Canvas*>(QStringLiteral("CanvasBadge"));
}

QTimer* Window1::Timer1() const
{
    return findChild<QTimer*>(QStringLiteral("Timer1"), Qt::FindDirectChildrenOnly);
}

QTimer* Window1::TimerOptionKey() const
{
    return findChild<QTimer*>(QStringLiteral("TimerOptionKey"), Qt::FindDirectChildrenOnly);
}

void Window1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Event_Resized();
}

void Window1::wheelEvent(QWheelEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Qt counts a scroll to the right or down as negative; the handler, as
    // the framework's wheel event, counts it as positive.
    const QPoint delta = -event->angleDelta();
    if (Event_MouseWheel(at.x(), at.y(), delta.x(), delta.y()))
        event->accept();
    else
        event->ignore();
}
