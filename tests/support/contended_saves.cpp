#include "support/contended_saves.h"

SaveTry SaveTryLogged(const QStringList& logged, const QString& overtakenLine)
{
    QStringList failures = logged;
    failures.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("Verrou du dossier non obtenu"))
               || line.startsWith(QStringLiteral("Verrou du fichier non obtenu"));
    });
    if (failures.isEmpty())
        return SaveTry::Saved;
    return failures == QStringList{overtakenLine} ? SaveTry::Overtaken : SaveTry::Failed;
}

bool SaveDespiteAnotherSaving(const std::function<SaveTry()>& save)
{
    for (int tries = 0; tries < kSaveTries; ++tries) {
        const SaveTry outcome = save();
        if (outcome != SaveTry::Overtaken)
            return outcome == SaveTry::Saved;
    }
    return false;
}
