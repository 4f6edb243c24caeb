/*
 * Opens URLs through the desktop's default handler, as one shared instance.
 */
#include "platform/desktop/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {
namespace {

class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QString& url) override
    {
        // Strict parsing turns a malformed string into an invalid URL, which openUrl refuses,
        // returning false.
        return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
    }
};

} // namespace

template <>
UrlOpener& defaultImplementation<UrlOpener>()
{
    static DesktopUrlOpener opener;
    return opener;
}

} // namespace platform
