// Times one keystroke's search over a number of applications (1,000 unless
// told), from the key to the painted frame: the key reaches the real search
// field, which runs the text-changed handler and the search, and the window
// then paints what the key changed, as the event loop does. The icons are
// the real ones of tests/data/icns, rendered as the scan renders them, in
// turn; the screen is 1440 × 900 points at the pixel ratio (2 unless told).
// The goal is 2 ms at 1,000 applications and 5 ms at 10,000; a frame is 16 ms.
//
//   bench_search [APPLICATIONS] [PIXEL_RATIO]
#include "app/moxel.h"
#include "bench_tree.h"
#include "catalogue/icon_rendering.h"
#include "launcher/window1.h"
#include "platform/system/system_log.h"
#include "support/test_access.h"
#include "text/search_folding.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Swallows every message sent to the system log, so that once it is installed below, the output
// holds only the timings.
class SilentLog : public platform::SystemLog {
public:
    void write(const QString&) override {}
};

// Realistic names: French, German and English words, many with accents; the
// real icons in turn.
AppList applications(int count, const QList<Picture>& icons)
{
    // Twenty first words and ten second words give each index its own name. For example, i = 21
    // gives first[1] and second[21 / 20 % 10 = 1], "Calculette Éditeur 1". i = 200 wraps back to
    // "Écran Pro" with the suffix 200 / 200 + 1 = 2.
    const QStringList first = {
        QStringLiteral("Écran"),      QStringLiteral("Calculette"), QStringLiteral("Préférences"),
        QStringLiteral("Système"),    QStringLiteral("Musique"),    QStringLiteral("Photos"),
        QStringLiteral("Cœur"),       QStringLiteral("Tübingen"),   QStringLiteral("Naïve"),
        QStringLiteral("Garçon"),     QStringLiteral("Señor"),      QStringLiteral("Visual"),
        QStringLiteral("Studio"),     QStringLiteral("Terminal"),   QStringLiteral("Archiveur"),
        QStringLiteral("Numbers"),    QStringLiteral("Keynote"),    QStringLiteral("Télévision"),
        QStringLiteral("Aperçu"),     QStringLiteral("Dictionnaire"),
    };
    const QStringList second = {
        QStringLiteral("Pro"),    QStringLiteral("Éditeur"), QStringLiteral("Lite"),
        QStringLiteral("Manager"), QStringLiteral("Plus"),   QStringLiteral("Übersicht"),
        QStringLiteral("Helper"), QStringLiteral("Studio"),  QStringLiteral("Reader"),
        QStringLiteral("Capture"),
    };
    AppList apps;
    for (int i = 0; i < count; ++i) {
        auto app = std::make_shared<AppInfo>();
        app->nom = first[i % first.size()] + QLatin1Char(' ') + second[(i / first.size()) % second.size()]
                   + QStringLiteral(" %1").arg(i / 200 + 1);
        // The folded name is made here, once for each record, so the timed keystrokes below never
        // pay for folding.
        app->nomPlie = PlierPourRecherche(app->nom);
        app->icone = icons[i % icons.size()];
        app->chemin = QStringLiteral("/Applications/") + app->nom + QStringLiteral(".app");
        app->categorieApp = 3 + i % 10;
        apps.push_back(app);
    }
    return apps;
}

// The folding as first written: the 54 replacements one after the other.
QString foldWithFiftyFourPasses(const QString& text)
{
    // Both strings hold 54 characters, and character i of one maps to character i of the other.
    // Their lengths must stay equal, or at() would read past the end of plain.
    static const QString accented = QStringLiteral("àáâãäåÀÁÂÃÄÅèéêëÈÉÊËìíîïÌÍÎÏòóôõöÒÓÔÕÖùúûüÙÚÛÜýÿÝŸñÑçÇ");
    static const QString plain = QStringLiteral("aaaaaaAAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUyyYYnNcC");
    QString result = text;
    // Each replace scans the whole string, so every name is walked 54 times.
    for (qsizetype i = 0; i < accented.size(); ++i)
        result.replace(accented.at(i), plain.at(i));
    return result;
}

struct Timing {
    double median;
    double worst;
};

// Sorts the samples and returns the element at size / 2 as the median and the last one as the
// worst. With 200 rounds, the median is the 101st smallest.
template <class Work>
Timing timeMs(int rounds, Work work)
{
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        // Restarting the timer on each round makes a sample cover only that round's call.
        timer.start();
        work();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

// sendEvent delivers the key at once. The field's text-changed handler and the search have
// finished by the time it returns, and nothing has been painted yet.
void sendKey(TextField* field, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}

} // namespace

int main(int argc, char** argv)
{
    // Both arguments are bounded below. An unparsable ratio reads as 0 and becomes 1.0.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const double pixelRatio = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 2.0;
    QTemporaryDir tree;
    const QString screen = tree.filePath(QStringLiteral("screen.json"));
    {
        QFile file(screen);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // Describes one 1440 × 900 screen at the chosen pixel ratio for the offscreen platform. It
        // must exist before the application object below reads QT_QPA_PLATFORM.
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": 1440, "
                                  "\"height\": 900, \"dpr\": %1}]}\n")
                       .arg(pixelRatio)
                       .toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.toLocal8Bit());
    // Removed so that a scale factor from the environment cannot multiply the configured pixel
    // ratio.
    qunsetenv("QT_SCALE_FACTOR");
    Moxel app(argc, argv);
    // One bundle is written for each real icon file. Their icons are loaded back at 95 points in
    // name order, folder by folder, and given to the applications in turn.
    const int iconCount = int(BenchIconFiles().size());
    if (iconCount == 0 || !WriteBenchTree(tree.path(), iconCount)) {
        std::fprintf(stderr, "no real icons in %s\n", MOXEL_TEST_DATA "/icns");
        return 1;
    }
    QList<Picture> icons;
    for (const QString& folder : {QStringLiteral("/System/Applications"), QStringLiteral("/Applications")}) {
        const QDir dir(tree.path() + folder);
        for (const QString& bundle : dir.entryList({QStringLiteral("*.app")}, QDir::Dirs, QDir::Name))
            icons.append(ModuleIcones::ChargerIconeOriginale(dir.filePath(bundle), 95, pixelRatio));
    }
    SilentLog silent;
    platform::ScopedService<platform::SystemLog> quiet(silent);

    Window1 window;
    window.resize(1440, 900);
    window.Canvas1()->setGeometry(0, 0, 1440, 900);
    window.InitialiserAffichageAdaptatif();
    window.toutesLesApps = applications(count, icons);
    window.toutesLesAppsOriginales = window.toutesLesApps;
    TestAccess::AfficherNouvelleVue(window);
    window.show();
    QApplication::processEvents();
    TextField* field = window.TextField1();

    // The single pass must fold exactly as the 54 passes do.
    for (const AppInfoRef& a : window.toutesLesApps) {
        // Every name is checked before any timing. If one differs, the bench exits with 1, so the
        // two folding timings further down always compare identical results.
        if (window.SupprimerAccents(a->nom.toLower()) != foldWithFiftyFourPasses(a->nom.toLower())) {
            std::fprintf(stderr, "folding differs for %s\n", qPrintable(a->nom));
            return 1;
        }
    }

    const int rounds = 200;
    std::printf("Search over %zu applications, %d rounds each, pixel ratio %g (%d-pixel icons), key to painted frame "
                "(median / worst, ms)\n",
                window.toutesLesApps.size(), rounds, window.devicePixelRatio(),
                icons.isEmpty() || !icons.first() ? 0 : icons.first()->width());
    double worstMedian = 0;
    for (const QString& typed : {QStringLiteral("e"), QStringLiteral("éc"), QStringLiteral("stu"),
                                 QStringLiteral("zzz")}) {
        // The prefix is the typed text without its last letter: "éc" gives "é", and "e" gives "".
        // Setting it and processing events first means each timed key adds one letter to the same
        // list and frame.
        const QString prefix = typed.chopped(1);
        field->setText(prefix);
        QApplication::processEvents();
        std::vector<double> samples, searches;
        size_t matches = 0;
        QElapsedTimer timer;
        for (int i = 0; i < rounds; ++i) {
            timer.start();
            sendKey(field, Qt::Key_unknown, typed.right(1)); // types the last letter: one search
            // Taken right after the synchronous send, so this sample is the handler and search
            // alone.
            searches.push_back(timer.nsecsElapsed() / 1e6);
            // The second sample adds the repaint, giving the full key-to-frame time.
            QApplication::processEvents(); // paints what the key changed
            samples.push_back(timer.nsecsElapsed() / 1e6);
            // Overwritten each round, so the count printed is the last round's.
            matches = TestAccess::apps(window).size();
            // Back to the prefix, its repaint done before the next key.
            field->setText(prefix);
            QApplication::processEvents();
        }
        std::sort(samples.begin(), samples.end());
        std::sort(searches.begin(), searches.end());
        const Timing keystroke{samples[samples.size() / 2], samples.back()};
        // Only the largest median over the four typed texts is kept. It drives both the last line
        // and the exit code.
        worstMedian = std::max(worstMedian, keystroke.median);
        std::printf("  keystroke making \"%s\" (%zu matches): %.3f / %.3f, of which the search %.3f\n",
                    qPrintable(typed), matches, keystroke.median, keystroke.worst,
                    searches[searches.size() / 2]);
    }

    // Each round folds every name once, first with the 54 passes and then with the window's single
    // pass.
    const Timing fiftyFour = timeMs(rounds, [&] {
        for (const AppInfoRef& a : window.toutesLesApps)
            foldWithFiftyFourPasses(a->nom.toLower());
    });
    const Timing onePass = timeMs(rounds, [&] {
        for (const AppInfoRef& a : window.toutesLesApps)
            window.SupprimerAccents(a->nom.toLower());
    });
    std::printf("Folding every name (done once, when the records are made): 54 passes %.3f ms, one pass %.3f ms "
                "(medians)\n",
                fiftyFour.median, onePass.median);
    std::printf("Slowest keystroke median: %.3f ms (goal %s; a frame is 16 ms)\n", worstMedian,
                count <= 1000 ? "2 ms at 1,000 applications" : "5 ms at 10,000 applications");
    // The exit code checks only the 16 ms frame, not the 2 ms or 5 ms goal printed above. A
    // slowest median of 16 ms or more returns 1.
    return worstMedian < 16.0 ? 0 : 1;
}
