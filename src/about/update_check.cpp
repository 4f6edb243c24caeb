#include "app/moxel.h"

#include "about/maker_addresses.h"
#include "platform/core/errors.h"
#include "platform/desktop/dock_tile.h"
#include "platform/desktop/message_dialogs.h"
#include "platform/desktop/url_opener.h"
#include "platform/system/http_client.h"

#include <QStringList>
#include <limits>

namespace {

constexpr std::chrono::seconds kUpdateTimeout{10};
constexpr qsizetype kLongestVersionAnswer = 10;

// The text-to-integer conversion of a version component: an optional sign and
// the leading digits; no digits give 0, and a number too large stays at the
// largest integer.
qint64 componentNumber(const QString& component)
{
    const QString text = component.trimmed();
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qint64 value = 0;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
    }
    return negative ? -value : value;
}

qint64 componentAt(const QStringList& components, int position)
{
    return position < components.size() ? componentNumber(components[position]) : 0;
}

// Length in characters, not in UTF-16 units.
qsizetype characterCount(const QString& text)
{
    return text.toUcs4().size();
}

platform::MessageDialogRequest newerVersionRequest(const QString& newest, const QString& running)
{
    platform::MessageDialogRequest request;
    if (App().LangFR) {
        request.actionCaption = QStringLiteral("Visiter le site");
        request.message = QStringLiteral("Une version plus récente (") + newest + QStringLiteral(") est disponible.");
        request.explanation = QStringLiteral("Vous utilisez actuellement la version ") + running + QStringLiteral(".");
    } else {
        request.actionCaption = QStringLiteral("Visit Website");
        request.message = QStringLiteral("A newer version (") + newest + QStringLiteral(") is available.");
        request.explanation = QStringLiteral("You are currently using version ") + running + QStringLiteral(".");
    }
    request.cancelVisible = true;
    return request;
}

} // namespace

bool Moxel::CheckUpdate()
{
    const QString running = QString::number(versionRecord.majorVersion) + u'.'
                            + QString::number(versionRecord.minorVersion) + u'.'
                            + QString::number(versionRecord.bugVersion);

    const QString answer = platform::use<platform::HttpClient>()
                               .get(maker::versionFileUrl(), kUpdateTimeout, SystemTextLanguage())
                               .trimmed();
    if (answer.isEmpty())
        throw NetworkError(QStringLiteral("Aucune réponse du serveur"), 0);
    if (characterCount(answer) > kLongestVersionAnswer)
        throw NetworkError(QStringLiteral("Réponse du serveur non reconnue"), 0);

    if (!VersionPlusRecente(answer, running))
        return false;

    DockTileBadge();
    const platform::DialogButton button =
        platform::use<platform::MessageDialogs>().showModal(newerVersionRequest(answer, running));
    if (button == platform::DialogButton::Action)
        platform::use<platform::UrlOpener>().openUrl(maker::websiteUrl());
    return true;
}

void Moxel::DockTileBadge()
{
    platform::use<platform::DockTile>().setBadgeLabel(QStringLiteral("1"));
}

bool Moxel::VersionPlusRecente(const QString& candidate, const QString& current)
{
    const QStringList candidateParts = candidate.split(u'.');
    const QStringList currentParts = current.split(u'.');
    for (int position = 0; position < 3; ++position) {
        const qint64 mine = componentAt(candidateParts, position);
        const qint64 theirs = componentAt(currentParts, position);
        if (mine != theirs)
            return mine > theirs;
    }
    return false;
}
