#include "actions/moxel_auth_context.h"

#include "app/moxel.h"
#include "launcher/window1.h"

bool MoxelAuthContextMBS::Available()
{
    return platform::use<platform::LocalAuthentication>().available();
}

void MoxelAuthContextMBS::Constructor()
{
    context_ = platform::use<platform::LocalAuthentication>().makeContext();
    if (!context_)
        throw platform::AuthenticationException(QStringLiteral("The authentication context could not be made."));
    // The system gives its failure texts in the user's language.
    context_->textLanguage = App().SystemTextLanguage();
}

platform::AuthenticationContext& MoxelAuthContextMBS::context()
{
    if (!context_)
        throw platform::AuthenticationException(QStringLiteral("The authentication context is not ready."));
    return *context_;
}

bool MoxelAuthContextMBS::canEvaluatePolicy(int policy, std::optional<QString>& error)
{
    return context().canEvaluatePolicy(policy, error);
}

void MoxelAuthContextMBS::evaluatePolicy(int policy, const QString& reason, const QVariant& tag)
{
    platform::AuthenticationContext& evaluator = context();
    evaluator.localizedFallbackTitle = localizedFallbackTitle;
    // The keep-alive is dropped by the first answer; a repeated answer finds
    // nothing to deliver to.
    auto keepAlive = std::make_shared<std::shared_ptr<MoxelAuthContextMBS>>(shared_from_this());
    evaluator.evaluatePolicy(policy, reason, [keepAlive, policy, reason, tag](const platform::AuthenticationAnswer& answer) {
        const std::shared_ptr<MoxelAuthContextMBS> self = std::move(*keepAlive);
        keepAlive->reset();
        if (self)
            self->Event_evaluatePolicyResult(answer.success, answer.error, policy, reason, tag);
    });
}

void MoxelAuthContextMBS::Event_evaluatePolicyResult(bool success, const std::optional<QString>& error, int,
                                                     const QString&, const QVariant&)
{
    Window1::Shared()->AuthenticationComplete(success, success ? QString() : error.value_or(QString()));
}
