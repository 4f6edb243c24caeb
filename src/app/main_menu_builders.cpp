#include "app/main_menu.h"

#include "app/menu_items.h"
#include "app/named_pictures.h"
#include "platform/core/errors.h"
#include "platform/desktop/menu_system.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>

// One menu or item of the bar as the builders define it.
struct MenuItemDefinition {
    const char* name;
    const char* text; // UTF-8; "-" makes a separator
    QAction::MenuRole role = QAction::NoRole;
    QKeySequence shortcut = {};
    Picture (*icon)() = nullptr;
    bool visible = true;
    // Whether the program moves a check mark onto it (the View items).
    bool checkMark = false;
};

namespace {

// "Cmd+<key>": the platform's command modifier (Command on macOS, Ctrl elsewhere).
QKeySequence Cmd(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

constexpr QAction::MenuRole kPlain = QAction::NoRole;

} // namespace

QMenu* MainMenu::MenuNamed(const QString& name) const
{
    QAction* item = FindMenuItem(this, name);
    QMenu* menu = item ? item->menu<QMenu*>() : nullptr;
    if (!menu)
        throw NilObjectError(QStringLiteral("No menu named ") + name);
    return menu;
}

QMenu* MainMenu::MakeMenu(const MenuItemDefinition& definition)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(definition.name));
    QAction* item = menu->menuAction();
    item->setObjectName(QString::fromLatin1(definition.name));
    item->setText(QString::fromUtf8(definition.text));
    item->setMenuRole(kPlain);
    item->setVisible(definition.visible);
    item->setCheckable(definition.checkMark);
    return menu;
}

void MainMenu::AddMenu(const MenuItemDefinition& definition)
{
    addMenu(MakeMenu(definition));
}

void MainMenu::AddSubmenu(const QString& parentName, const MenuItemDefinition& definition)
{
    QMenu* parent = MenuNamed(parentName);
    QMenu* submenu = MakeMenu(definition);
    // A submenu's window is the child of its menu's: Wayland accepts a popup
    // only above the popup that holds the grab.
    submenu->setParent(parent, submenu->windowFlags());
    parent->addMenu(submenu);
}

QAction* MainMenu::AddItem(const QString& parentName, const MenuItemDefinition& definition)
{
    QMenu* parent = MenuNamed(parentName);
    const QString text = QString::fromUtf8(definition.text);
    auto* item = new QAction(parent);
    if (text == QStringLiteral("-"))
        item->setSeparator(true);
    else
        connect(item, &QAction::triggered, this, [this, item](bool checked) { ItemChosen(item, checked); });
    item->setObjectName(QString::fromLatin1(definition.name));
    // The "-" only marks a separator: Qt's styles would draw it as a label.
    if (!item->isSeparator())
        item->setText(text);
    item->setMenuRole(definition.role);
    item->setVisible(definition.visible);
    item->setShortcut(definition.shortcut);
    if (definition.icon) {
        // A picture that loads as nothing leaves the item without an icon;
        // a loading error stops the builder.
        if (const Picture picture = definition.icon())
            item->setIcon(QIcon(QPixmap::fromImage(*picture)));
    }
    item->setCheckable(definition.checkMark);
    parent->addAction(item);
    return item;
}

void MainMenu::Untitled0()
{
    // The File menu stays hidden where the application menu shows its
    // About, Settings and update items; without one they stay in this menu,
    // which must then show for them to be reached.
    const bool fileMenuShown = !platform::use<platform::MenuSystem>().hasApplicationMenu();
    AddMenu({.name = "FileMenu", .text = "&Fichier", .visible = fileMenuShown});
    const MenuItemDefinition items[] = {
        {.name = "mnuAbout", .text = "À propos de Moxel", .role = QAction::AboutRole,
         .shortcut = Cmd(Qt::Key_I), .icon = &infocircle},
        {.name = "UntitledSeparator0", .text = "-", .role = QAction::ApplicationSpecificRole},
        {.name = "mnuReglages", .text = "Réglages...", .role = QAction::PreferencesRole,
         .shortcut = Cmd(Qt::Key_Comma), .icon = &gear},
        {.name = "UntitledSeparator2", .text = "-"},
        {.name = "mnuCheckUpdate", .text = "Rechercher une mise à jour...",
         .role = QAction::ApplicationSpecificRole},
        {.name = "UntitledSeparator1", .text = "-"},
        {.name = "FileQuit", .text = "&Quitter", .role = QAction::QuitRole, .shortcut = Cmd(Qt::Key_Q)},
    };
    for (const MenuItemDefinition& item : items)
        AddItem(QStringLiteral("FileMenu"), item);
}

void MainMenu::Untitled1()
{
    AddMenu({.name = "EditMenu", .text = "&Édition", .visible = false});
    const MenuItemDefinition items[] = {
        {.name = "EditUndo", .text = "Ann&uler", .shortcut = Cmd(Qt::Key_Z)},
        {.name = "EditSeparator1", .text = "-"},
        {.name = "EditCut", .text = "Couper", .shortcut = Cmd(Qt::Key_X)},
        {.name = "EditCopy", .text = "&Copier", .shortcut = Cmd(Qt::Key_C)},
        {.name = "EditPaste", .text = "Coller", .shortcut = Cmd(Qt::Key_V)},
        {.name = "EditClear", .text = "Supprimer"},
        {.name = "EditSeparator2", .text = "-"},
        {.name = "EditSelectAll", .text = "Tout sélectionner", .shortcut = Cmd(Qt::Key_A)},
    };
    for (const MenuItemDefinition& definition : items) {
        QAction* item = AddItem(QStringLiteral("EditMenu"), definition);
        // The Edit menu stays hidden and no handler is bound to its items: a
        // hidden menu's items answer no key. Kept to their menu, their
        // shortcuts leave Cmd+A, Cmd+C and Cmd+V to the View items that share
        // them instead of making those keys ambiguous; the search field keeps
        // only the editing keys no shown item answers (Cmd+X, Cmd+Z).
        item->setShortcutContext(Qt::WidgetShortcut);
    }
}

void MainMenu::Untitled2()
{
    AddMenu({.name = "FiltersMenu", .text = "Affichage"});
    const MenuItemDefinition items[] = {
        {.name = "FilterAllApps", .text = "Toutes les applications", .shortcut = Cmd(Qt::Key_A),
         .checkMark = true},
        {.name = "FilterSysAppleApps", .text = "Applications système Apple", .shortcut = Cmd(Qt::Key_L),
         .checkMark = true},
        {.name = "FilterMASApps", .text = "Applications du Mac App Store", .shortcut = Cmd(Qt::Key_M),
         .checkMark = true},
        {.name = "FilterOthers", .text = "Applications tierces", .shortcut = Cmd(Qt::Key_T),
         .checkMark = true},
        {.name = "FilterPopularApps", .text = "Applications populaires", .shortcut = Cmd(Qt::Key_P),
         .checkMark = true},
        {.name = "FilterRecentsApps", .text = "Applications récentes", .shortcut = Cmd(Qt::Key_R),
         .checkMark = true},
        {.name = "mnuFilterMaskedApps", .text = "Applications masquées", .checkMark = true},
        {.name = "UntitledSeparator", .text = "-"},
    };
    for (const MenuItemDefinition& item : items)
        AddItem(QStringLiteral("FiltersMenu"), item);

    AddSubmenu(QStringLiteral("FiltersMenu"),
               {.name = "CategorySubItem", .text = "Par catégories...", .checkMark = true});
    const MenuItemDefinition categories[] = {
        {"CategoryGame", "Divertissement et jeux", kPlain, Cmd(Qt::Key_G), &gamecontroller},
        {"CategoryProductivity", "Productivité", kPlain, Cmd(Qt::Key_D), &brainfilledheadprofile},
        {"CategoryCreativity", "Créativité", kPlain, Cmd(Qt::Key_C), &paintpalette},
        {"CategorySocialNetwork", "Réseaux sociaux", kPlain, Cmd(Qt::Key_S), &figurestandlinedottedfigurestand},
        {"CategoryUtilities", "Utilitaires", kPlain, Cmd(Qt::Key_U), &cupandheatwaves},
        {"CategoryBusiness", "Business et finance", kPlain, Cmd(Qt::Key_B), &chartlineuptrendxyaxis},
        {"CategoryDev", "Développement", kPlain, Cmd(Qt::Key_V), &keyboardmacwindow},
        {"CategoryEducation", "Education", kPlain, Cmd(Qt::Key_K), &graduationcap},
        {"CategoryNews", "Informations et lecture", kPlain, Cmd(Qt::Key_N), &book},
        {"CategoryMisc", "Autres", kPlain, Cmd(Qt::Key_O), &ellipsiscircle},
    };
    for (MenuItemDefinition item : categories) {
        item.checkMark = true;
        AddItem(QStringLiteral("CategorySubItem"), item);
    }
}

void MainMenu::Untitled3()
{
    AddMenu({.name = "WindowMenu", .text = "Fenêtre", .visible = false});
}

void MainMenu::Untitled4()
{
    AddMenu({.name = "HelpMenu", .text = "&Aide"});
}
