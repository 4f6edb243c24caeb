#pragma once

#include "platform/authentication/local_authentication.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// The launcher's local-authentication context. It keeps itself alive from
// evaluatePolicy until its answer has reached the launcher, so the caller
// need keep no reference. Make it with std::make_shared.
class MoxelAuthContextMBS : public std::enable_shared_from_this<MoxelAuthContextMBS> {
public:
    // Whether local authentication exists on this system.
    static bool Available();

    // Makes the context ready; throws platform::AuthenticationException.
    void Constructor();

    QString localizedFallbackTitle;

    bool canEvaluatePolicy(int policy, std::optional<QString>& error);
    // Starts the evaluation and returns at once; the answer arrives later on
    // the main thread as Event_evaluatePolicyResult.
    void evaluatePolicy(int policy, const QString& reason, const QVariant& tag = {});

    void Event_evaluatePolicyResult(bool success, const std::optional<QString>& error, int policy,
                                    const QString& reason, const QVariant& tag);

private:
    platform::AuthenticationContext& context();

    std::unique_ptr<platform::AuthenticationContext> context_;
};
