#include "platform/system/file_access.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileAccess, TellsWhatIsThereAndReadable)
{
    QTemporaryDir folder;
    const QString present = folder.filePath("present.db");
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = folder.filePath("missing.db");

    platform::FileAccess& files = platform::use<platform::FileAccess>();
    EXPECT_TRUE(files.exists(present));
    EXPECT_TRUE(files.isReadable(present));
    EXPECT_FALSE(files.exists(missing));
    EXPECT_FALSE(files.isReadable(missing));
}

} // namespace
