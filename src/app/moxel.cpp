#include "app/moxel.h"

#include "app/framework_texts.h"
#include "app/main_menu.h"
#include "platform/core/errors.h"
#include "platform/desktop/colour_panel.h"
#include "platform/desktop/session_bus.h"
#include "platform/property_lists/command_runner.h"
#include "platform/system/file_access.h"
#include "platform/system/home_folder.h"
#include "platform/system/system_info.h"
#include "platform/system/system_log.h"

Moxel::Moxel(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Moxel"));
    setApplicationVersion(QStringLiteral("1.3.0"));
    // The installed desktop entry, moxel.desktop, to which docks tie the
    // windows and the badge.
    setDesktopFileName(QStringLiteral("moxel"));
    Constructor();
    // The menu bar is drawn in the launcher's window, never handed to a
    // desktop's global menu: Qt would ask the session bus for one on the
    // window's thread, at the bar's building and again when the window shows.
    setAttribute(Qt::AA_DontUseNativeMenuBar);
    // Before anything connects to the session bus.
    platform::LeaveASilentSessionBusAside();
    // The menu bar is built now, in French, before the locale is read.
    MainMenu::Instance();
    platform::ColourPanel& panel = platform::use<platform::ColourPanel>();
    if (panel.isVisible())
        panel.close();
}

Moxel::~Moxel() = default;

MainMenu* Moxel::MenuBar() const
{
    return MainMenu::Instance();
}

void Moxel::Event_Opening()
{
    const platform::CommandResult locale =
        RunCommand({QStringLiteral("/usr/bin/defaults"), QStringLiteral("read"), QStringLiteral("-g"),
                    QStringLiteral("AppleLocale")});
    LangFR = locale.output.contains(QLatin1String("fr"), Qt::CaseInsensitive);
    LoadFrameworkTexts(LangFR);

    platform::ColourPanel& panel = platform::use<platform::ColourPanel>();
    if (panel.isVisible())
        panel.close();

    CouleurDefaut = Color::rgb(75, 175, 247, 0);
}

bool Moxel::HasFullDiskAccess()
{
    if (!platform::use<platform::SystemInfo>().isMojave(true))
        return true;
    const QString path = platform::InHomeFolder(QStringLiteral("Library/Application Support/com.apple.TCC/TCC.db"));
    platform::FileAccess& files = platform::use<platform::FileAccess>();
    if (!files.exists(path))
        return false;
    return files.isReadable(path);
}

Moxel& App()
{
    return *static_cast<Moxel*>(QCoreApplication::instance());
}
