#include "app/main_menu.h"

#include "app/menu_items.h"
#include "app/named_pictures.h"
#include "platform/errors.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>

// One menu or item of the bar as the builders define it.
struct MenuItemSpec {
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

QMenu* MainMenu::MakeMenu(const MenuItemSpec& spec)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(spec.name));
    QAction* item = menu->menuAction();
    item->setObjectName(QString::fromLatin1(spec.name));
    item->setText(QString::fromUtf8(spec.text));
    item->setMenuRole(kPlain);
    item->setVisible(spec.visible);
    item->setCheckable(spec.checkMark);
    return menu;
}

void MainMenu::AddMenu(const MenuItemSpec& spec)
{
    addMenu(MakeMenu(spec));
}

void MainMenu::AddSubmenu(const QString& parentName, const MenuItemSpec& spec)
{
    MenuNamed(parentName)->addMenu(MakeMenu(spec));
}

QAction* MainMenu::AddItem(const QString& parentName, const MenuItemSpec& spec)
{
    QMenu* parent = MenuNamed(parentName);
    const QString text = QString::fromUtf8(spec.text);
    auto* item = new QAction(parent);
    if (text == QStringLiteral("-"))
        item->setSeparator(true);
    else
        connect(item, &QAction::triggered, this, [this, item](bool checked) { ItemChosen(item, checked); });
    item->setObjectName(QString::fromLatin1(spec.name));
    item->setText(text);
    item->setMenuRole(spec.role);
    item->setVisible(spec.visible);
    item->setShortcut(spec.shortcut);
    if (spec.icon) {
        // A picture that loads as nothing leaves the item without an icon;
        // a loading error stops the builder.
        if (const Picture picture = spec.icon())
            item->setIcon(QIcon(QPixmap::fromImage(*picture)));
    }
    item->setCheckable(spec.checkMark);
    parent->addAction(item);
    return item;
}

void MainMenu::Untitled0()
{
    AddMenu({.name = "FileMenu", .text = "&Fichier", .visible = false});
    const MenuItemSpec items[] = {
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
    for (const MenuItemSpec& item : items)
        AddItem(QStringLiteral("FileMenu"), item);
}

void MainMenu::Untitled1()
{
    AddMenu({.name = "EditMenu", .text = "&Édition", .visible = false});
    const MenuItemSpec items[] = {
        {.name = "EditUndo", .text = "Ann&uler", .shortcut = Cmd(Qt::Key_Z)},
        {.name = "EditSeparator1", .text = "-"},
        {.name = "EditCut", .text = "Couper", .shortcut = Cmd(Qt::Key_X)},
        {.name = "EditCopy", .text = "&Copier", .shortcut = Cmd(Qt::Key_C)},
        {.name = "EditPaste", .text = "Coller", .shortcut = Cmd(Qt::Key_V)},
        {.name = "EditClear", .text = "Supprimer"},
        {.name = "EditSeparator2", .text = "-"},
        {.name = "EditSelectAll", .text = "Tout sélectionner", .shortcut = Cmd(Qt::Key_A)},
    };
    for (const MenuItemSpec& spec : items) {
        QAction* item = AddItem(QStringLiteral("EditMenu"), spec);
        // The Edit menu stays hidden and no handler is bound to its items; the
        // search field edits text with these keys itself. Kept to their menu,
        // their shortcuts leave Cmd+A, Cmd+C and Cmd+V to the View items that
        // share them instead of making those keys ambiguous.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
}

void MainMenu::Untitled2()
{
    AddMenu({.name = "FiltersMenu", .text = "Affichage"});
    const MenuItemSpec items[] = {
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
    for (const MenuItemSpec& item : items)
        AddItem(QStringLiteral("FiltersMenu"), item);

    AddSubmenu(QStringLiteral("FiltersMenu"),
               {.name = "CategorySubItem", .text = "Par catégories...", .checkMark = true});
    const MenuItemSpec categories[] = {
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
    for (MenuItemSpec item : categories) {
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
