#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Saves racing another process's saves of a file of the same folder, each
// waiting for the other's lock (see platform::UpdateFile).

// How one try of a save went.
enum class SaveTry { Saved, Overtaken, Failed };

// What a save that logs its failures did, from the lines it logged:
// overtaken when it logged `overtakenLine` alone. A line saying that the
// save went on without a lock (the other process held it past the wait, as
// on a heavily loaded machine) is no failure.
SaveTry SaveTryLogged(const QStringList& logged, const QString& overtakenLine);

// Tries `save` until it goes through, up to kSaveTries times. On a heavily
// loaded machine the other process may hold the lock past the wait, and
// then replace the file at each of this save's tries (see
// platform::kUpdateTries): the save fails, and the user's next save would
// apply the change, so it is tried again. False when no try went through,
// or one failed otherwise.
constexpr int kSaveTries = 30;
bool SaveDespiteAnotherSaving(const std::function<SaveTry()>& save);
