#include "about/maker_addresses.h"

#include <QUrl>
#include <QUrlQuery>

namespace maker {

QString donationUrl()
{
    QUrl url(QStringLiteral("https://www.paypal.com/donate/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("hosted_button_id"), QStringLiteral("MOXELDONATE"));
    url.setQuery(query);
    return url.toString();
}

} // namespace maker
