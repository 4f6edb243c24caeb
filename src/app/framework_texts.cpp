#include "app/framework_texts.h"

#include "platform/system/system_log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

void LoadFrameworkTexts(bool french)
{
    // Owned by the application object, so it goes with it.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (!french)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_fr"), folder)) {
        delete translator;
        SystemLogWrite(QStringLiteral("Traduction de Qt introuvable: qtbase_fr dans ") + folder);
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}
