#pragma once

#include "platform/core/errors.h"
#include "platform/core/service.h"
#include "platform/system/text_language.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Device-owner authentication: biometrics, or the account password.
constexpr int kPolicyDeviceOwnerAuthentication = 2;

// A failing call of the authentication layer.
class AuthenticationException : public MoxelError { using MoxelError::MoxelError; };

// The system's answer to one evaluation. `error` holds the system's text of a
// failure, when it gives one.
struct AuthenticationAnswer {
    bool success = false;
    std::optional<QString> error;
};

// One authentication context: it evaluates a policy once.
class AuthenticationContext {
public:
    virtual ~AuthenticationContext() = default;
    // The caption of the dialog's password button.
    QString localizedFallbackTitle;
    // The language of the texts it gives for a failure.
    TextLanguage textLanguage = TextLanguage::English;
    // Whether the policy can be evaluated now; on false `error` may receive
    // the system's text.
    virtual bool canEvaluatePolicy(int policy, std::optional<QString>& error) = 0;
    // Starts the evaluation and returns at once. `answered` runs later, once,
    // on the main thread; the context must outlive that call, and the call
    // may release the context.
    virtual void evaluatePolicy(int policy, const QString& reason,
                                std::function<void(const AuthenticationAnswer&)> answered) = 0;
};

class LocalAuthentication {
public:
    virtual ~LocalAuthentication() = default;
    // Whether local authentication exists on this system.
    virtual bool available() = 0;
    virtual std::unique_ptr<AuthenticationContext> makeContext() = 0;
};

template <>
LocalAuthentication& defaultImplementation<LocalAuthentication>();

} // namespace platform
