// Runs a fuzz target once over each file named, or each file of the folders
// named, without libFuzzer: the form in which every build and the test suite
// run the corpus and the regression cases. Each input must stay within the
// readers' bounds: 2 s of processor time, and 64 MB more than the process
// held before it. Processor time, not the clock: a machine busy with other
// work must not fail an input whose reader did no more than before; an input
// that waits instead of working is caught as hung.
// Sanitizer builds run code about three times slower and keep memory of
// their own, so there the time bound is 6 s and memory is not measured.
// Prints the slowest input and the one that took the most memory.

#include "support/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define MOXEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOXEL_SANITIZED 1
#endif
#endif

namespace {

#ifndef MOXEL_SANITIZED
constexpr qint64 kTimeBoundMs = 2000;
#else
constexpr qint64 kTimeBoundMs = 6000;
#endif
constexpr qint64 kMemoryBoundKb = 64 * 1024;
// An input still running this long is taken as hung: the run stops at once
// rather than waiting for the test's own time-out.
constexpr unsigned kHangSeconds = 20;
#ifndef MOXEL_SANITIZED
// Address space allowed beyond what the process held after starting: a
// runaway allocation then fails fast instead of taking the machine's memory.
// It is wider than the bound because new threads reserve address space they
// never touch.
constexpr rlim_t kAddressSpaceMarginBytes = rlim_t(1) << 30;
#endif

const char* currentInput = "";

// Processor time of every thread of the process, in milliseconds.
qint64 processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void reportHang(int)
{
    const char prefix[] = "\nfuzz: hung (over 20 s) on ";
    (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
    (void)!write(STDERR_FILENO, currentInput, strlen(currentInput));
    (void)!write(STDERR_FILENO, "\n", 1);
    _exit(1);
}

// A field of /proc/self/status, in kB; -1 when missing.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ':';
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Starts the resident high-water mark afresh from the current size.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QStringList inputFiles(int argc, char** argv)
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            const QDir folder(path);
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
                files.append(folder.filePath(name));
        } else {
            files.append(path);
        }
    }
    return files;
}

struct Worst {
    qint64 value = -1;
    QString input;
    void offer(qint64 candidate, const QString& name)
    {
        if (candidate > value) {
            value = candidate;
            input = name;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    const QStringList files = inputFiles(argc, argv);
    LLVMFuzzerInitialize(&argc, &argv);
    std::signal(SIGALRM, reportHang);

#ifndef MOXEL_SANITIZED
    const bool measureMemory = true;
    const long startKb = statusKb("VmSize");
    if (startKb > 0) {
        const rlimit cap{rlim_t(startKb) * 1024 + kAddressSpaceMarginBytes, RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &cap);
    }
#else
    const bool measureMemory = false;
#endif

    Worst slowest;
    Worst hungriest;
    int failures = 0;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fuzz: cannot read %s\n", qPrintable(path));
            ++failures;
            continue;
        }
        const QByteArray bytes = file.readAll();
        const std::string name = path.toStdString();
        currentInput = name.c_str();

        const long beforeKb = statusKb("VmRSS");
        resetPeakMemory();
        alarm(kHangSeconds);
        const qint64 startedMs = processorMs();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        const qint64 elapsedMs = processorMs() - startedMs;
        alarm(0);
        const qint64 grownKb = measureMemory ? std::max(0L, statusKb("VmHWM") - beforeKb) : 0;

        slowest.offer(elapsedMs, path);
        hungriest.offer(grownKb, path);
        if (elapsedMs > kTimeBoundMs) {
            std::fprintf(stderr, "fuzz: %s took %lld ms (bound %lld ms)\n", name.c_str(), static_cast<long long>(elapsedMs),
                         static_cast<long long>(kTimeBoundMs));
            ++failures;
        }
        if (grownKb > kMemoryBoundKb) {
            std::fprintf(stderr, "fuzz: %s took %lld MB more memory (bound %lld MB)\n", name.c_str(),
                         static_cast<long long>(grownKb / 1024), static_cast<long long>(kMemoryBoundKb / 1024));
            ++failures;
        }
    }

    std::printf("%lld inputs; slowest %lld ms (%s)", static_cast<long long>(files.size()), static_cast<long long>(slowest.value),
                qPrintable(QFileInfo(slowest.input).fileName()));
    if (measureMemory)
        std::printf("; most memory %lld kB (%s)", static_cast<long long>(hungriest.value), qPrintable(QFileInfo(hungriest.input).fileName()));
    std::printf("\n");
    std::fflush(stdout);
    if (files.isEmpty()) {
        std::fprintf(stderr, "fuzz: no inputs\n");
        return 1;
    }
    return failures ? 1 : 0;
}
