/*
 * Opens the settings window in French and then in English, and expects every label to show its
 * whole text. The slider is first set to 255 so that the transparency label holds its widest
 * value.
 */
#include "settings_window_fixture.h"

#include "support/labels_shown_whole.h"

namespace {

class SettingsWindowLabels : public SettingsWindowTest, public testing::WithParamInterface<bool> {};

TEST_P(SettingsWindowLabels, showTheirWholeTextAtTheDesignSize)
{
    App().LangFR = GetParam();
    Window2& window = open();
    window.findChild<QSlider*>(QStringLiteral("Slider1"))->setValue(255); // the widest value the transparency label shows
    EXPECT_EQ(LabelsNotShownWhole(window), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsWindowLabels, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& language) {
                             return language.param ? "InFrench" : "InEnglish";
                         });

} // namespace
