#pragma once

#include "settings/launcher_settings.h"

#include <QString>
#include <QStringList>
#include <optional>

// The settings writer behind the settings window's SauvegarderConfiguration,
// which calls it with the launcher's settings mirror and GetBundleIdentifier:
//
//     Window1* lanceur = Window1::Shared();
//     EcrireConfiguration(ReglagesLanceur::Du(*lanceur), lanceur->GetBundleIdentifier());

// The settings document: the ten settings entries, then the hidden-
// applications entry when there is one to keep.
QString DocumentConfiguration(const ReglagesLanceur& reglages, const std::optional<QStringList>& appsMasquees);

// Replaces the preferences file named after `identifiantBundle` (the fixed
// identifier when empty) with the settings document, keeping the hidden-
// applications entry the file holds, and logs where it wrote. Every failure
// (no Preferences folder, a file that cannot be read or replaced) is raised
// as IOError, and nothing is logged then.
void EcrireConfiguration(const ReglagesLanceur& reglages, const QString& identifiantBundle);
