/*
 * Reads an application bundle's Contents/Info.plist and turns its LSApplicationCategoryType into a
 * category string and a numeric code. LireInfoPlist reads the file once, with a size limit, and
 * records whether it exists, its bytes and any read error. CategorieDuInfoPlist takes that record
 * and searches XML text for the key. For a binary plist it calls a callback instead, which reaches
 * categoryFromPlutil either through the plutil command or through the bundle-info service.
 * GetCategorieFromPlist maps the string to a code. Failures are logged and give an empty category
 * rather than an exception.
 */
#include "launcher/window1.h"

#include "catalogue/info_plist.h"
#include "platform/core/bounded_read.h"
#include "platform/core/errors.h"
#include "platform/property_lists/bundle_info.h"
#include "platform/property_lists/command_runner.h"
#include "platform/system/system_log.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

QByteArray readInfoPlist(const QString& path)
{
    QFile file;
    // OpenRegularFile returns an errno-style code, 0 on success. EISDIR and EINVAL get a message
    // saying the path is not a file; any other code gets the system's text for it.
    if (const int failure = platform::OpenRegularFile(file, path); failure != 0) {
        throw IOError(failure == EISDIR || failure == EINVAL ? QStringLiteral("Info.plist n'est pas un fichier")
                                                             : QString::fromLocal8Bit(strerror(failure)));
    }
    // No value means either a read error or a file longer than kMaxInfoPlistBytes; the file's
    // error state tells the two apart below.
    std::optional<QByteArray> text = platform::ReadAtMost(file, platform::kMaxInfoPlistBytes);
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
    // Offsets found in `lowered` index `text` directly, because lowering a QByteArray changes only
    // ASCII letters and keeps every byte position.
    const qsizetype start = lowered.indexOf(open, from);
    if (start < 0)
        return QString();
    const qsizetype end = lowered.indexOf("</string>", start + open.size());
    if (end < 0)
        return QString();
    // For example, "<string> public.app-category.games </string>" gives
    // "public.app-category.games".
    return QString::fromUtf8(text.mid(start + open.size(), end - start - open.size())).trimmed();
}

// One row of the category table: any of `values`, compared without case, maps to `code`.
struct CategoryRule {
    QStringList values;
    qint64 code;
};

void logReadError(const QString& cheminApp, const QString& message)
{
    SystemLogWrite(QStringLiteral("Erreur lecture ") + QFileInfo(cheminApp).fileName() + QStringLiteral(": ") + message);
}

// The category in what plutil answers, logged; `plutil` runs it.
QString categoryFromPlutil(const QString& cheminPlist, const std::function<platform::CommandResult()>& plutil)
{
    try {
        const platform::CommandResult result = plutil();
        // A non-zero exit or empty output is taken as no category, so an empty string is returned.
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
        // The log shows the value untrimmed; the caller gets it trimmed.
        return value.trimmed();
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur plutil: ") + QString::fromUtf8(error.what()));
        return QString();
    }
}

} // namespace

InfoPlistLu LireInfoPlist(const QString& cheminApp)
{
    InfoPlistLu info;
    info.chemin = cheminApp + QStringLiteral("/Contents/Info.plist");
    info.existe = QFileInfo::exists(info.chemin);
    if (info.existe) {
        try {
            info.texte = readInfoPlist(info.chemin);
        } catch (const std::exception& error) {
            // Read errors are kept in the record, not thrown; CategorieDuInfoPlist logs them when
            // it runs.
            info.erreur = QString::fromUtf8(error.what());
        }
    }
    return info;
}

bool Window1::EstAppMacAppStore(const QString& cheminApp)
{
    return QFileInfo::exists(cheminApp + QStringLiteral("/Contents/_MASReceipt"));
}

QString Window1::LireCategorieApplication(const QString& cheminApp)
{
    const InfoPlistLu info = LireInfoPlist(cheminApp);
    // The lambda holds `info` by reference, which is safe because it runs only inside this call,
    // while `info` is alive.
    return CategorieDuInfoPlist(cheminApp, info, [this, &info] { return LireCategorieAvecPlutil(info.chemin); });
}

QString Window1::CategorieDuInfoPlist(const QString& cheminApp, const InfoPlistLu& info,
                                      const std::function<QString()>& categorieBinaire)
{
    try {
        if (!info.existe)
            return QString();
        if (info.erreur) {
            logReadError(cheminApp, *info.erreur);
            return QString();
        }
        const QByteArray& text = info.texte;
        // Binary plists begin with the bytes "bplist", matched here in any case.
        if (text.left(6).toLower() == "bplist")
            return categorieBinaire();
        // A plain text search, not a parse: the first string element after
        // the key's first mention, entities left as they are.
        const QByteArray lowered = text.toLower();
        const qsizetype key = lowered.indexOf("lsapplicationcategorytype");
        if (key < 0)
            return QString();
        return stringElementAfter(text, lowered, key);
    } catch (const std::exception& error) {
        logReadError(cheminApp, QString::fromUtf8(error.what()));
        return QString();
    }
}

QString Window1::LireCategorieAvecPlutil(const QString& cheminPlist)
{
    // An argument list: the path reaches plutil unchanged, whatever it holds.
    return categoryFromPlutil(cheminPlist, [&cheminPlist] {
        return RunCommand({QStringLiteral("plutil"), QStringLiteral("-extract"), QStringLiteral("LSApplicationCategoryType"),
                           QStringLiteral("xml1"), QStringLiteral("-o"), QStringLiteral("-"), cheminPlist});
    });
}

QString Window1::LireCategorieAvecPlutil(const InfoPlistLu& info, const QString& cheminApp)
{
    // The bytes read already stand for the file that plutil would read.
    return categoryFromPlutil(info.chemin, [&] {
        return platform::use<platform::BundleInfo>().extractCategory(cheminApp, info.texte);
    });
}

qint64 Window1::GetCategorieFromPlist(const QString& categorie)
{
    // Each group of categories maps to a code from 4 to 12; no value appears in two rows, so the
    // order of the rows does not change the result.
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
    // "Public.App-Category.Video" matches the third row and gives 6.
    for (const CategoryRule& rule : rules)
        if (rule.values.contains(categorie, Qt::CaseInsensitive))
            return rule.code;
    // The game subcategories (action-games, puzzle-games...).
    if (categorie.startsWith(QLatin1String("public.app-category."), Qt::CaseInsensitive)
        && categorie.endsWith(QLatin1String("-games"), Qt::CaseInsensitive))
        return 4;
    // The empty string, and any unknown category, gives 3; "public.app-category.puzzle-games"
    // matches no row but passes the suffix test above, so it gives 4.
    return 3;
}
