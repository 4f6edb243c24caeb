#include "launcher/window1.h"

#include "actions/hidden_path_key.h"

#include <algorithm>
#include <optional>

bool Window1::EstAppMasquee(const QString& chemin)
{
    // Hashed once per version of the list rather than compared with every
    // entry: a long list would make the scan cost its length per bundle. The
    // hashes are kept, not the keys: a key per entry of a list of a hundred
    // thousand would be as many strings to make at start. A list changed in
    // any way no longer shares the hashed one's data.
    if (appsMasquees.constData() != appsMasqueesSource.constData() || appsMasquees.size() != appsMasqueesSource.size()) {
        appsMasqueesRepliees.clear();
        appsMasqueesRepliees.reserve(size_t(appsMasquees.size()));
        for (qsizetype i = 0; i < appsMasquees.size(); ++i)
            appsMasqueesRepliees.emplace_back(HiddenPathHash(appsMasquees.at(i)), i);
        std::sort(appsMasqueesRepliees.begin(), appsMasqueesRepliees.end());
        appsMasqueesSource = appsMasquees;
    }
    const quint64 hash = HiddenPathHash(chemin);
    std::optional<QString> key;
    for (auto it = std::lower_bound(appsMasqueesRepliees.cbegin(), appsMasqueesRepliees.cend(), std::pair(hash, qsizetype(0)));
         it != appsMasqueesRepliees.cend() && it->first == hash; ++it) {
        if (!key)
            key = HiddenPathKey(chemin);
        if (HiddenPathKey(appsMasqueesSource.at(it->second)) == *key)
            return true;
    }
    return false;
}
