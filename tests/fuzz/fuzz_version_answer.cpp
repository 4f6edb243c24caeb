// The update check's answer: the body the server sends, read as the HTTP
// client hands it over, compared with the running version, and the box that
// follows shown.

#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/desktop/dock_tile.h"
#include "platform/desktop/message_dialogs.h"
#include "platform/desktop/url_opener.h"
#include "platform/system/http_client.h"
#include "support/fuzz_support.h"

namespace {

QByteArray body;

class AnsweringServer final : public platform::HttpClient {
public:
    QString get(const QString&, std::chrono::milliseconds, platform::TextLanguage) override
    {
        return QString::fromUtf8(body);
    }
};

// Every box is answered with its action button, so that the newer-version
// box goes on to open the website.
class PressingAction final : public platform::MessageDialogs {
public:
    platform::DialogButton showModal(const platform::MessageDialogRequest&) override
    {
        return platform::DialogButton::Action;
    }
    void messageBox(const QString&) override {}
};

class NoDockTile final : public platform::DockTile {
public:
    void setBadgeLabel(const QString&) override {}
};

class NoBrowser final : public platform::UrlOpener {
public:
    bool openUrl(const QString&) override { return true; }
};

Window1* window = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    static AnsweringServer server;
    static PressingAction dialogs;
    static NoDockTile tile;
    static NoBrowser browser;
    static platform::ScopedService<platform::HttpClient> serverScope(server);
    static platform::ScopedService<platform::MessageDialogs> dialogsScope(dialogs);
    static platform::ScopedService<platform::DockTile> tileScope(tile);
    static platform::ScopedService<platform::UrlOpener> browserScope(browser);
    window = new Window1;
    fuzz::AtExit([] { delete window; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    body = fuzz::Bytes(data, size);
    window->_mnuCheckUpdate_Action();
    return 0;
}
