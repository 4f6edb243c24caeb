#include "app/moxel.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

// Every test program runs headless inside one application object, with the
// home folder and the preferences folder pointed at a temporary folder.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    TestEnvironment environment;
    Moxel app(argc, argv);
    return RUN_ALL_TESTS();
}
