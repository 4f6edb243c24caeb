#pragma once

#include <QString>
#include <QtGlobal>

// The path with each code point replaced by its simple case folding, the
// very mapping by which QString::compare(..., Qt::CaseInsensitive) matches
// two texts: two paths are equal ignoring case exactly when their keys are
// equal. The hidden list's membership and its view compare paths by it.
QString HiddenPathKey(const QString& path);

// Whether two paths are one ignoring case: HiddenPathKey(a) ==
// HiddenPathKey(b), told without building the keys.
inline bool SameHiddenPath(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A hash of HiddenPathKey(path) (FNV-1a), made without building the key.
quint64 HiddenPathHash(const QString& path);
