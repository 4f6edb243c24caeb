// Readers of files that any account can write never wait on what they open:
// a path that is checked, then swapped for a pipe before it is opened, must
// be refused, not block the launcher for good.

#include "catalogue/info_plist.h"
#include "platform/core/file_replacement.h"
#include "platform/property_lists/bundle_info.h"
#include "platform/system/hidden_flag.h"
#include "preferences/preferences_reading.h"
#include "support/child_within.h"
#include "support/doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Puts a regular file and a pipe in turn at `path`, each by an atomic
// rename of a fresh hard link, until destroyed. A process of its own rather
// than a thread: the reader's child is forked meanwhile, and a thread caught
// in a lock at that moment (the sanitizers' own) would leave it locked there.
class PipeSwapper {
public:
    PipeSwapper(const QString& path, const QByteArray& content, const QString& spareFolder)
        : target_(QFile::encodeName(path)),
          regular_(QFile::encodeName(spareFolder + QStringLiteral("/regular"))),
          pipe_(QFile::encodeName(spareFolder + QStringLiteral("/pipe"))),
          link_(QFile::encodeName(spareFolder + QStringLiteral("/link")))
    {
        QFile file(QFile::decodeName(regular_));
        ready_ = file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
        file.close();
        ready_ = ready_ && mkfifo(pipe_.constData(), 0600) == 0;
        if (ready_)
            swapper_ = fork();
        if (swapper_ == 0) {
            swap();
            _exit(0);
        }
        ready_ = ready_ && swapper_ > 0;
    }
    ~PipeSwapper()
    {
        if (swapper_ > 0) {
            kill(swapper_, SIGKILL);
            waitpid(swapper_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }

private:
    void swap()
    {
        for (bool pipe = false;; pipe = !pipe) {
            ::unlink(link_.constData());
            if (::link((pipe ? pipe_ : regular_).constData(), link_.constData()) == 0)
                std::rename(link_.constData(), target_.constData());
        }
    }

    QByteArray target_, regular_, pipe_, link_;
    bool ready_ = false;
    pid_t swapper_ = -1;
};

struct Reader {
    const char* what;
    QString file;                       // under the test's folder
    QByteArray content;                 // what the regular file holds
    std::function<void(const QString& root)> read;
};

TEST(NonBlockingOpens, AFileSwappedForAPipeAfterItsCheckIsNeverWaitedOn)
{
    const QByteArray plist = "<plist><dict><key>CFBundleIdentifier</key><string>com.example.A</string></dict></plist>";
    const Reader readers[] = {
        {"the catalogue's Info.plist", "A.app/Contents/Info.plist", plist,
         [](const QString& root) { LireInfoPlist(root + "/A.app"); }},
        {"the bundle's identifier", "A.app/Contents/Info.plist", plist,
         [](const QString& root) {
             platform::defaultImplementation<platform::BundleInfo>().bundleIdentifier(root + "/A.app");
         }},
        {"the preferences file", "fr.moxel.launcher.plist", plist,
         [](const QString& root) { preferences::LirePreferences(root + "/fr.moxel.launcher.plist"); }},
        {"a save of the preferences file", "fr.moxel.launcher.plist", plist,
         [](const QString& root) {
             try {
                 platform::UpdateFile(root + "/fr.moxel.launcher.plist", 1024,
                                      [](const std::optional<QByteArray>&) { return std::optional<QByteArray>(); });
             } catch (const std::exception&) {
             }
         }},
        {"the folder's .hidden list", ".hidden", "A.app\n",
         [](const QString& root) {
             platform::defaultImplementation<platform::HiddenFlag>().setHidden(root + "/B.app", true);
         }},
    };
    for (const Reader& reader : readers) {
        QTemporaryDir root, spare;
        QDir().mkpath(root.filePath("A.app/Contents"));
        QDir().mkpath(root.filePath("B.app"));
        LogCapture quiet;
        const PipeSwapper swapper(root.filePath(reader.file), reader.content, spare.path());
        ASSERT_TRUE(swapper.ready()) << reader.what;
        // Each read has a window of microseconds between the look at the path
        // and its open: thousands of reads meet the swap many times over.
        const std::optional<int> status = RunInChildWithin(
            [&] {
                const auto end = std::chrono::steady_clock::now() + 400ms;
                while (std::chrono::steady_clock::now() < end)
                    reader.read(root.path());
                return 0;
            },
            5s);
        EXPECT_EQ(status, std::optional(0)) << reader.what << " waited on the pipe";
    }
}

} // namespace
