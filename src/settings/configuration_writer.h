#pragma once

#include "settings/launcher_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The settings writer behind the settings window's SauvegarderConfiguration,
// which calls it with the launcher's settings mirror and GetBundleIdentifier:
//
//     Window1* lanceur = Window1::Shared();
//     EcrireConfiguration(ReglagesLanceur::Du(*lanceur), lanceur->GetBundleIdentifier());

// The settings document: the ten settings entries, then the hidden-
// applications entry when there is one to keep, its elements' texts written
// as they are.
QByteArray DocumentConfiguration(const ReglagesLanceur& reglages, const std::optional<QList<QByteArray>>& appsMasquees);

// Replaces the preferences file named after `identifiantBundle` (the fixed
// identifier when empty) with the settings document, keeping the hidden-
// applications entry the file holds at that moment byte for byte, and logs
// where it wrote. Every failure (no Preferences folder, a file that is there
// but cannot be read or is no property list within its bounds, a document
// past them, a file that cannot be replaced) is raised as IOError, the file
// left as it was, and nothing is logged then.
void EcrireConfiguration(const ReglagesLanceur& reglages, const QString& identifiantBundle);
