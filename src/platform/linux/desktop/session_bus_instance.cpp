#include "platform/linux/desktop/session_bus_instance.h"

#include "platform/linux/desktop/session_bus_probe.h"
#include "platform/linux/desktop/x11_input_focus.h"
#include "platform/system/clock.h"
#include "platform/system/system_log.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <optional>

namespace platform {
namespace {

constexpr char kApplicationInterface[] = "org.freedesktop.Application";
// RequestName's flag and answers (the numbers the D-Bus protocol gives them).
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kExists = 3;
constexpr uint kAlreadyOwner = 4;
// A name found taken may be released before the call reaches its owner
// (that copy was quitting): the claim is tried again, a few times at most,
// all within the one bound of the whole claim.
constexpr int kAttempts = 3;
// Tokens are a few dozen characters; anything near a page is not one.
constexpr qsizetype kMaxTokenLength = 1024;

QString tokenOrNothing(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QString>())
        return QString();
    const QString token = value.toString();
    if (token.size() > kMaxTokenLength)
        return QString();
    for (const QChar c : token) {
        if (c.category() == QChar::Other_Control)
            return QString();
    }
    return token;
}

// What the desktop gave this start, to be handed on.
ActivationTokens tokensOfThisStart()
{
    return {qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), qEnvironmentVariable("DESKTOP_STARTUP_ID")};
}

QString describe(const QDBusMessage& reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

QString spoken(std::chrono::milliseconds duration)
{
    const qint64 ms = duration.count();
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

// The claim's one deadline, on the platform's clock: every call of the claim
// is given what is left of it, so that a running copy answering slowly, with
// errors, holds a later start no longer than the bound in all.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds within)
        : end_(now() + std::chrono::microseconds(within).count())
    {
    }
    // Whole milliseconds left, rounded up; 0 once it has passed (a call is
    // never given 0 ms, which Qt would take for its default of 25 s).
    int millisecondsLeft() const
    {
        const qint64 left = end_ - now();
        return left <= 0 ? 0 : int(std::min<qint64>((left + 999) / 1000, INT_MAX));
    }

private:
    static qint64 now() { return use<Clock>().microseconds(); }
    qint64 end_;
};

} // namespace

void ApplicationInterface::Activate(const QVariantMap& platformData)
{
    if (comeForward_ && !comeForward_(SessionBusInstance::tokensFrom(platformData)))
        sendErrorReply(QDBusError::Failed, QStringLiteral("Moxel se ferme"));
}

SessionBusInstance::SessionBusInstance(QDBusConnection bus, std::chrono::milliseconds answerWithin)
    : bus_(std::move(bus))
    , answerWithin_(answerWithin)
{
}

SessionBusInstance::~SessionBusInstance()
{
    if (exported_)
        bus_.unregisterObject(path_);
}

QString SessionBusInstance::objectPath(const QString& identifier)
{
    QString path = QStringLiteral("/") + identifier;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

QVariantMap SessionBusInstance::platformData(const ActivationTokens& tokens)
{
    QVariantMap data;
    if (!tokens.activationToken.isEmpty())
        data.insert(QStringLiteral("activation-token"), tokens.activationToken);
    if (!tokens.startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), tokens.startupId);
    return data;
}

ActivationTokens SessionBusInstance::tokensFrom(const QVariantMap& platformData)
{
    return {tokenOrNothing(platformData.value(QStringLiteral("activation-token"))),
            tokenOrNothing(platformData.value(QStringLiteral("desktop-startup-id")))};
}

SingleInstance::Claim SessionBusInstance::claim(const QString& identifier,
                                                std::function<bool(const ActivationTokens&)> comeForward)
{
    if (!bus_.isConnected() || exported_)
        return Claim::Alone;
    path_ = objectPath(identifier);
    // Exported before the name is taken: a start that finds the name finds
    // the interface behind it.
    exported_ = std::make_unique<ApplicationInterface>(std::move(comeForward));
    if (!bus_.registerObject(path_, exported_.get(), QDBusConnection::ExportScriptableSlots)) {
        exported_.reset();
        return Claim::Alone;
    }
    const Claim claim = requestOrHandOver(identifier);
    if (claim != Claim::Running) {
        bus_.unregisterObject(path_);
        exported_.reset();
    }
    return claim;
}

SingleInstance::Claim SessionBusInstance::requestOrHandOver(const QString& identifier)
{
    const Deadline deadline(answerWithin_);
    // Each call is given what is left; none is made once nothing is.
    const auto callInTime = [&](const QDBusMessage& message) -> std::optional<QDBusMessage> {
        const int left = deadline.millisecondsLeft();
        if (left == 0)
            return std::nullopt;
        return bus_.call(message, QDBus::Block, left);
    };
    std::optional<QDBusMessage> reply;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QDBusMessage request = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
        request << identifier << kDoNotQueue;
        const std::optional<QDBusMessage> granted = callInTime(request);
        if (!granted) {
            reply.reset();
            break;
        }
        if (granted->type() != QDBusMessage::ReplyMessage || granted->arguments().size() != 1) {
            SystemLogWrite(QStringLiteral("Moxel ne peut savoir s'il est déjà ouvert : ") + describe(*granted));
            return Claim::Alone;
        }
        const uint answer = granted->arguments().first().toUInt();
        if (answer == kPrimaryOwner || answer == kAlreadyOwner)
            return Claim::Running;
        if (answer != kExists)
            return Claim::Alone;

        QDBusMessage activate = QDBusMessage::createMethodCall(identifier, path_, QLatin1String(kApplicationInterface),
                                                               QStringLiteral("Activate"));
        activate << platformData(tokensOfThisStart());
        reply = callInTime(activate);
        if (!reply)
            break;
        if (reply->type() == QDBusMessage::ReplyMessage) {
            SystemLogWrite(QStringLiteral("Moxel déjà ouvert : mis au premier plan"));
            return Claim::HandedOver;
        }
        const bool ownerGone = reply->errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                               || reply->errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
        if (!ownerGone)
            break;
    }
    if (reply)
        SystemLogWrite(QStringLiteral("Moxel déjà ouvert n'est pas venu au premier plan, celui-ci s'ouvre aussi : ")
                       + describe(*reply));
    else
        SystemLogWrite(QStringLiteral("Moxel déjà ouvert n'a pas répondu en ") + spoken(answerWithin_)
                       + QStringLiteral(", celui-ci s'ouvre aussi"));
    return Claim::Alone;
}

void SessionBusInstance::bringForward(QWidget& window, const ActivationTokens& tokens)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    // A Wayland compositor gives the focus to a window that shows it a token
    // of the user's action; Qt hands it the one in XDG_ACTIVATION_TOKEN at
    // the next activation. Launchers that know only the older name put the
    // token in the startup id.
    const QString token = tokens.activationToken.isEmpty() ? tokens.startupId : tokens.activationToken;
    const bool handToCompositor =
        !token.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (handToCompositor)
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    window.raise();
    window.activateWindow();
    if (QWindow* shown = window.windowHandle())
        linux_impl::FocusWhereNoWindowManagerDoes(*shown);
    // Never handed on to the applications the launcher starts.
    if (handToCompositor)
        qunsetenv("XDG_ACTIVATION_TOKEN");
}

template <>
SingleInstance& defaultImplementation<SingleInstance>()
{
    // Never destroyed: the name and the interface stay the process's until
    // it ends, after the bus connection is gone.
    static SessionBusInstance* instance =
        new SessionBusInstance(QDBusConnection::sessionBus(), linux_impl::HandOverTimeLeft());
    return *instance;
}

} // namespace platform
