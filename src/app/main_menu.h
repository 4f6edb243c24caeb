#pragma once

#include <QKeySequence>
#include <QMenuBar>

class QMenu;
struct MenuItemDefinition;

// The program's one menu bar: five menus (File, Edit, View, Window, Help)
// built in French. The application object installs it at start-up and the
// launcher window holds it; every later change goes through the window's
// menu-item accessors.
class MainMenu : public QMenuBar {
    Q_OBJECT
    friend class TestAccess; // the tests' one way in
public:
    // The single instance, built on first use. A build that fails keeps no
    // instance and passes its error on, so the next call builds afresh.
    static MainMenu* Instance();
    // The bar that `window` holds, or none.
    static MainMenu* HeldBy(const QWidget* window);

    // Puts the bar into the launcher window, whose canvas fills the whole
    // window: the bar lies over the canvas's top edge, hidden until the
    // pointer reaches that edge, and its shortcuts work while it is hidden.
    void AttachToWindow(QWidget* window);
    // Whether the keys are the shortcut of an item that answers in the whole
    // window, and of no Edit item: the Edit items' keys are the search
    // field's editing keys.
    bool AnswersShortcut(const QKeySequence& keys) const;

    void Constructor();
    // The five menu builders, in bar order.
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainMenu();

    QMenu* MakeMenu(const MenuItemDefinition& definition);
    void AddMenu(const MenuItemDefinition& definition);
    void AddSubmenu(const QString& parentName, const MenuItemDefinition& definition);
    QAction* AddItem(const QString& parentName, const MenuItemDefinition& definition);
    QMenu* MenuNamed(const QString& name) const;
    void ItemChosen(QAction* item, bool checked);

    void FitToWindow();
    void FollowPointer(QPoint inWindow);
    void HideUnlessInUse();

    static MainMenu* instance_;
};
