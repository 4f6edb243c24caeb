#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Saves racing another process's saves of a file of the same folder, each
// waiting for the other's lock (see platform::UpdateFile).

// How one try of a save went.
enum class SaveTry { Saved, GaveUpWaiting, Failed };

// What a save that logs its failures did, from the lines it logged: given up
// when it logged `gaveUpLine` alone.
SaveTry SaveTryLogged(const QStringList& logged, const QString& gaveUpLine);

// Tries `save` until it goes through, up to kSaveTries times. On a heavily
// loaded machine the other process may hold the lock past the whole wait
// (platform::kUpdateLockWaitMs): the try gives up, and the user's next save
// would apply the change, so it is tried again. False when no try went
// through, or one failed otherwise or gave up before the wait was over.
constexpr int kSaveTries = 30;
bool SaveDespiteAnotherSaving(const std::function<SaveTry()>& save);
