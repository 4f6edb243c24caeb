#pragma once

// Qt's own texts (standard buttons, the colour panel, the line editor's menu)
// in the interface's language: Qt's French translation when `french`, its
// built-in English otherwise. A later call replaces the earlier choice.
void LoadFrameworkTexts(bool french);
