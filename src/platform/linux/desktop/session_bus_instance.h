#pragma once

#include "platform/desktop/single_instance.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QVariantMap>
#include <chrono>
#include <memory>

namespace platform {

// What the running copy exports: the org.freedesktop.Application interface
// that desktops call to bring an application forward. A copy that is ending
// answers with an error, so that the caller runs instead.
class ApplicationInterface : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationInterface(std::function<bool(const ActivationTokens&)> comeForward)
        : comeForward_(std::move(comeForward))
    {
    }

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

private:
    std::function<bool(const ActivationTokens&)> comeForward_;
};

// The session's one copy as a name owned on the session bus, the program's
// identifier, with the application interface at the path that desktops
// derive from it for D-Bus activation. A later start finds the name taken and
// calls Activate with its tokens as platform data; without a bus, or when
// the owner has not brought its window forward within `answerWithin` (the
// whole claim's bound, on the platform's clock, whatever the owner answers
// meanwhile), the later start runs too.
class SessionBusInstance final : public SingleInstance {
public:
    // The whole claim's bound in the program. A running copy busy starting
    // answers once its window is up, well within it at the sizes measured; a
    // copy stuck for longer, or answering with errors meanwhile, is not
    // waited for.
    static constexpr std::chrono::milliseconds kAnswerWithin{5000};

    SessionBusInstance(QDBusConnection bus, std::chrono::milliseconds answerWithin);
    ~SessionBusInstance() override;

    Claim claim(const QString& identifier, std::function<bool(const ActivationTokens&)> comeForward) override;
    void bringForward(QWidget& window, const ActivationTokens& tokens) override;

    // "/" and the name with its dots as slashes and its dashes as underscores.
    static QString objectPath(const QString& identifier);
    // The platform data of Activate: the standard keys "activation-token"
    // and "desktop-startup-id", each only when given.
    static QVariantMap platformData(const ActivationTokens& tokens);
    // What a caller's platform data holds; a token that is not short text
    // without control characters is no token.
    static ActivationTokens tokensFrom(const QVariantMap& platformData);

private:
    // Takes the name, or asks its owner to come forward, within answerWithin_.
    Claim requestOrHandOver(const QString& identifier);

    QDBusConnection bus_;
    std::chrono::milliseconds answerWithin_;
    QString path_;
    std::unique_ptr<ApplicationInterface> exported_;
};

} // namespace platform
