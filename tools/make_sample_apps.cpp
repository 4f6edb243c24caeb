// Writes a sample applications tree under the folder given as its argument:
// System/Applications and Applications, about forty bundles with icons,
// categories, store receipts, and the odd items a real folder holds. Run the
// launcher on it with MOXEL_SYSTEM_ROOT set to that folder.

#include "sample_bundles/sample_bundles.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>

using sample_bundles::BundleSpec;
using sample_bundles::Shape;

namespace {

struct SampleApp {
    const char* fileName;
    const char* category; // "": none
    bool binaryPlist;
    bool storeReceipt;
};

const QString kCategory = QStringLiteral("public.app-category.");

// The system folder's applications.
const SampleApp kSystemApps[] = {
    {"Calculatrice.app", "utilities", false, false},
    {"Calendrier.app", "productivity", true, false},
    {"Écran.app", "graphics-design", false, false},
    {"Préférences Système.app", "utilities", true, false},
    {"Notes.app", "productivity", false, false},
    {"Plans.app", "", false, false},
    {"Photos.app", "photography", false, false},
    {"Musique.app", "music", true, false},
    {"Livres.app", "books", false, false},
    {"Horloge.app", "utilities", false, false},
    {"Météo.app", "weather", false, false},
    {"Messages.app", "social-networking", false, false},
    {"Aperçu.app", "", true, false},
    {"Échecs.app", "board-games", false, false},
    {"TV.app", "entertainment", false, false},
};

// The Applications folder's applications, store ones among them.
const SampleApp kOtherApps[] = {
    {"Atelier Photo.app", "graphics-design", false, true},
    {"Brouillon.app", "productivity", true, true},
    {"Café Lecture.app", "news", false, true},
    {"Compta Facile.app", "finance", false, true},
    {"Dessin Libre.app", "graphics-design", false, false},
    {"Éditeur de Code.app", "developer-tools", false, false},
    {"Terminal Plus.app", "developer-tools", true, false},
    {"Vidéo Express.app", "video", false, false},
    {"Bureau Pro.app", "business", false, false},
    {"Géographie Junior.app", "kids", false, false},
    {"Leçons de Piano.app", "education", false, false},
    {"Chat Éclair.app", "social-networking", false, true},
    {"Casse-Tête.app", "puzzle-games", false, true},
    {"Action Rapide.app", "action-games", false, false},
    {"Jeu de Cartes.app", "games", true, false},
    {"Grand Prix.app", "GAMES", false, false},
    {"Recettes.app", "lifestyle", false, false},
    {"Santé Plus.app", "healthcare-fitness", false, false},
    {"Nettoyeur.app", "utilities", false, true},
    {"Radio Nuage.app", "music", false, false},
    {"Sans Catégorie.app", "", false, false},
    {"Mots Croisés.app", "word-games", true, true},
    {"Traducteur.app", "reference", false, false},
    {"Voyages.app", "travel", false, false},
    {"Sport Direct.app", "sports", false, false},
    {"Minuteur.APP", "utilities", false, false},
};

const QColor kColours[] = {QColor(231, 76, 60),  QColor(46, 134, 222), QColor(39, 174, 96), QColor(243, 156, 18),
                           QColor(142, 68, 173), QColor(22, 160, 133), QColor(211, 84, 0),  QColor(52, 73, 94),
                           QColor(192, 57, 43),  QColor(41, 128, 185), QColor(230, 126, 34)};
const Shape kShapes[] = {Shape::Circle, Shape::Square, Shape::Triangle, Shape::Diamond,
                         Shape::Ring,   Shape::Bars,   Shape::Star,     Shape::Cross};

int g_written = 0;
int g_index = 0;

BundleSpec specOf(const SampleApp& app)
{
    BundleSpec sample;
    sample.fileName = QString::fromUtf8(app.fileName);
    const QString category = QString::fromUtf8(app.category);
    // A category written in capitals keeps its prefix in capitals too.
    if (!category.isEmpty())
        sample.category = category == category.toUpper() ? kCategory.toUpper() + category : kCategory + category;
    sample.binaryPlist = app.binaryPlist;
    sample.storeReceipt = app.storeReceipt;
    // Every bundle but the one without a category declares an identifier.
    if (sample.fileName != QStringLiteral("Sans Catégorie.app"))
        sample.identifier = QStringLiteral("org.moxel.sample.") + QString::number(g_index);
    sample.icns = sample_bundles::MakeIcns(kColours[g_index % std::size(kColours)], kShapes[g_index % std::size(kShapes)]);
    ++g_index;
    return sample;
}

bool write(const QString& folder, const BundleSpec& sample)
{
    if (sample_bundles::WriteBundle(folder, sample).isEmpty()) {
        std::fprintf(stderr, "make_sample_apps: cannot write %s\n", qPrintable(QDir(folder).filePath(sample.fileName)));
        return false;
    }
    ++g_written;
    return true;
}

const char kUsage[] =
    "usage: make_sample_apps ROOT\n"
    "Writes about forty sample application bundles under ROOT (made if missing):\n"
    "ROOT/System/Applications, ROOT/Applications, and an alias's target in\n"
    "ROOT/Extras. Run the launcher on them with MOXEL_SYSTEM_ROOT=ROOT.\n"
    "A folder whose name starts with '-' is given as ./-NAME.\n"
    "  -h, --help  print this and write nothing\n";

} // namespace

int main(int argc, char** argv)
{
    // Every argument is looked at before anything is written: an option is
    // never taken for the folder to write into.
    bool help = false;
    bool unknownOption = false;
    QStringList folders;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help") {
            help = true;
        } else if (argument.startsWith('-')) {
            std::fprintf(stderr, "make_sample_apps: unknown option %s\n", argv[i]);
            unknownOption = true;
        } else {
            folders.append(QString::fromLocal8Bit(argument));
        }
    }
    if (help && !unknownOption) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (unknownOption || folders.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QDir root(folders.front());
    const QString system = root.filePath(QStringLiteral("System/Applications"));
    const QString applications = root.filePath(QStringLiteral("Applications"));
    bool ok = QDir().mkpath(system) && QDir().mkpath(applications);

    for (const SampleApp& app : kSystemApps)
        ok = write(system, specOf(app)) && ok;
    for (const SampleApp& app : kOtherApps)
        ok = write(applications, specOf(app)) && ok;

    // Items the scan passes over: a plain file, a file named like a bundle,
    // a folder named like a bundle with a suffix, a bundle in a subfolder,
    // and a link whose target is gone.
    ok = sample_bundles::WriteFile(applications + QStringLiteral("/LisezMoi.txt"), "Applications d'exemple de Moxel.\n") && ok;
    ok = sample_bundles::WriteFile(applications + QStringLiteral("/Faux.app"), "pas un paquet\n") && ok;
    ok = write(applications, specOf({"Ancien.app.old", "utilities", false, false})) && ok;
    ok = write(applications + QStringLiteral("/Utilitaires"), specOf({"Moniteur.app", "utilities", false, false})) && ok;
    ok = QFile::link(QStringLiteral("Disparu.app.cible"), applications + QStringLiteral("/Disparu.app")) && ok;

    // An alias: the scan lists the bundle it points to, kept outside the two folders.
    const QString extras = root.filePath(QStringLiteral("Extras"));
    ok = write(extras, specOf({"Outil Lointain.app", "developer-tools", false, false})) && ok;
    // Relative to the link's own folder, so that it holds whatever folder
    // the tool ran in, and when the tree moves.
    ok = QFile::link(QStringLiteral("../Extras/Outil Lointain.app"), applications + QStringLiteral("/Raccourci.app"))
         && ok;

    std::printf("%d bundles written under %s\n", g_written, qPrintable(root.absolutePath()));
    return ok ? 0 : 1;
}
