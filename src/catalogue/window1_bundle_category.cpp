#include "launcher/window1.h"

#include "platform/bounded_read.h"
#include "platform/command_runner.h"
#include "platform/errors.h"
#include "platform/system_log.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Real Info.plist files are a few kilobytes; a larger one is not loaded whole.
constexpr qint64 kMaxInfoPlistBytes = 16 * 1024 * 1024;

QByteArray readInfoPlist(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw IOError(QStringLiteral("Info.plist n'est pas un fichier"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(file.errorString());
    std::optional<QByteArray> text = platform::ReadAtMost(file, kMaxInfoPlistBytes);
    if (!text) {
        throw IOError(file.error() != QFileDevice::NoError ? file.errorString()
                                                           : QStringLiteral("Info.plist trop volumineux"));
    }
    return *std::move(text);
}

// The trimmed text between the first "<string>" found from `from` and the
// "</string>" after it, ignoring case; `lowered` is `text` in lower case.
QString stringElementAfter(const QByteArray& text, const QByteArray& lowered, qsizetype from)
{
    const QByteArray open("<string>");
    const qsizetype start = lowered.indexOf(open, from);
    if (start < 0)
        return QString();
    const qsizetype end = lowered.indexOf("</string>", start + open.size());
    if (end < 0)
        return QString();
    return QString::fromUtf8(text.mid(start + open.size(), end - start - open.size())).trimmed();
}

struct CategoryRule {
    QStringList values;
    qint64 code;
};

} // namespace

bool Window1::EstAppMacAppStore(const QString& cheminApp)
{
    return QFileInfo::exists(cheminApp + QStringLiteral("/Contents/_MASReceipt"));
}

QString Window1::LireCategorieApplication(const QString& cheminApp)
{
    try {
        const QString plist = cheminApp + QStringLiteral("/Contents/Info.plist");
        if (!QFileInfo::exists(plist))
            return QString();
        const QByteArray text = readInfoPlist(plist);
        if (text.left(6).toLower() == "bplist")
            return LireCategorieAvecPlutil(plist);
        // A plain text search, not a parse: the first string element after
        // the key's first mention, entities left as they are.
        const QByteArray lowered = text.toLower();
        const qsizetype key = lowered.indexOf("lsapplicationcategorytype");
        if (key < 0)
            return QString();
        return stringElementAfter(text, lowered, key);
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur lecture ") + QFileInfo(cheminApp).fileName() + QStringLiteral(": ")
                       + QString::fromUtf8(error.what()));
        return QString();
    }
}

QString Window1::LireCategorieAvecPlutil(const QString& cheminPlist)
{
    try {
        // An argument list: the path reaches plutil unchanged, whatever it holds.
        const platform::CommandResult result =
            RunCommand({QStringLiteral("plutil"), QStringLiteral("-extract"), QStringLiteral("LSApplicationCategoryType"),
                        QStringLiteral("xml1"), QStringLiteral("-o"), QStringLiteral("-"), cheminPlist});
        if (result.exitCode != 0 || result.output.isEmpty())
            return QString();
        const QString open = QStringLiteral("<string>");
        const qsizetype start = result.output.indexOf(open, 0, Qt::CaseInsensitive);
        if (start < 0)
            return QString();
        const qsizetype end = result.output.indexOf(QStringLiteral("</string>"), start + open.size(), Qt::CaseInsensitive);
        if (end < 0)
            return QString();
        const QString value = result.output.mid(start + open.size(), end - start - open.size());
        const QString bundleName = QFileInfo(QFileInfo(QFileInfo(cheminPlist).absolutePath()).absolutePath()).fileName();
        SystemLogWrite(QStringLiteral("Catégorie (plutil): ") + bundleName + QStringLiteral(" -> ") + value);
        return value.trimmed();
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur plutil: ") + QString::fromUtf8(error.what()));
        return QString();
    }
}

qint64 Window1::GetCategorieFromPlist(const QString& categorie)
{
    static const CategoryRule rules[] = {
        {{"public.app-category.games", "public.app-category.entertainment"}, 4},
        {{"public.app-category.productivity"}, 5},
        {{"public.app-category.photography", "public.app-category.video", "public.app-category.music",
          "public.app-category.graphics-design"}, 6},
        {{"public.app-category.social-networking"}, 7},
        {{"public.app-category.utilities"}, 8},
        {{"public.app-category.business", "public.app-category.finance"}, 9},
        {{"public.app-category.developer-tools"}, 10},
        {{"public.app-category.education", "public.app-category.kids"}, 11},
        {{"public.app-category.news", "public.app-category.books"}, 12},
    };
    for (const CategoryRule& rule : rules)
        if (rule.values.contains(categorie, Qt::CaseInsensitive))
            return rule.code;
    // The game subcategories (action-games, puzzle-games...).
    if (categorie.startsWith(QLatin1String("public.app-category."), Qt::CaseInsensitive)
        && categorie.endsWith(QLatin1String("-games"), Qt::CaseInsensitive))
        return 4;
    return 3;
}
