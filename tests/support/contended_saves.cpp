#include "support/contended_saves.h"

#include "platform/core/file_replacement.h"

#include <chrono>

SaveTry SaveTryLogged(const QStringList& logged, const QString& gaveUpLine)
{
    if (logged.isEmpty())
        return SaveTry::Saved;
    return logged == QStringList{gaveUpLine} ? SaveTry::GaveUpWaiting : SaveTry::Failed;
}

bool SaveDespiteAnotherSaving(const std::function<SaveTry()>& save)
{
    for (int tries = 0; tries < kSaveTries; ++tries) {
        const auto start = std::chrono::steady_clock::now();
        const SaveTry outcome = save();
        const auto waited = std::chrono::steady_clock::now() - start;
        if (outcome == SaveTry::Saved)
            return true;
        if (outcome == SaveTry::Failed || waited < std::chrono::milliseconds(platform::kUpdateLockWaitMs))
            return false;
    }
    return false;
}
