// Runs every reader of outside bytes over its regression cases (the inputs
// that once crashed, hung or blew up a reader) and prints, per reader, the
// slowest case and the case that took the most memory, against the bounds of
// 2 s and 64 MB. Each reader runs in its own process, through its fuzz
// target's input runner.
// Usage: bench_hostile_inputs

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

int main()
{
    const QDir cases(QStringLiteral(MOXEL_FUZZ_CASES));
    const QStringList readers = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (readers.isEmpty()) {
        std::fprintf(stderr, "no regression cases in %s\n", MOXEL_FUZZ_CASES);
        return 1;
    }
    // "N inputs; slowest T ms (NAME); most memory M kB (NAME)", as the runner prints it.
    static const QRegularExpression summary(
        QStringLiteral(R"((\d+) inputs; slowest (\d+) ms \((.*?)\)(?:; most memory (\d+) kB \((.*?)\))?)"));

    std::printf("%-18s %6s %9s  %-52s %9s  %s\n", "reader", "cases", "time ms", "slowest case", "memory kB",
                "hungriest case");
    bool withinBounds = true;
    for (const QString& reader : readers) {
        QProcess runner;
        runner.setProcessChannelMode(QProcess::SeparateChannels);
        runner.start(QStringLiteral(MOXEL_FUZZ_RUNNERS "/fuzz_") + reader + QStringLiteral("_inputs"),
                     {cases.filePath(reader)});
        runner.waitForFinished(-1);
        const QString output = QString::fromUtf8(runner.readAllStandardOutput());
        const QRegularExpressionMatch found = summary.match(output);
        const bool passed = runner.exitStatus() == QProcess::NormalExit && runner.exitCode() == 0;
        withinBounds = withinBounds && passed;
        if (!found.hasMatch()) {
            std::printf("%-18s no result (%s)\n", qPrintable(reader),
                        qPrintable(QString::fromUtf8(runner.readAllStandardError()).trimmed().left(200)));
            continue;
        }
        const QString memory = found.captured(4).isEmpty()
                                   ? QStringLiteral("-")
                                   : found.captured(4);
        std::printf("%-18s %6s %9s  %-52s %9s  %s%s\n", qPrintable(reader), qPrintable(found.captured(1)),
                    qPrintable(found.captured(2)), qPrintable(found.captured(3)), qPrintable(memory),
                    qPrintable(found.captured(5)), passed ? "" : "  OVER A BOUND");
    }
    return withinBounds ? 0 : 1;
}
