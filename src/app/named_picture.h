#pragma once

#include "platform/core/picture.h"

#include <QString>
#include <functional>

// Reads the picture resource compiled in under ":/pictures/<name>" (SVG or
// PNG). Gives nothing when there is no such resource and raises IOError when
// one exists but cannot be decoded.
Picture LoadPictureResource(const QString& name);

using PictureLoader = std::function<Picture(const QString& name)>;

// Puts another picture loader in place while it lives (tests).
class ScopedPictureLoader {
public:
    explicit ScopedPictureLoader(PictureLoader loader);
    ~ScopedPictureLoader();
    ScopedPictureLoader(const ScopedPictureLoader&) = delete;
    ScopedPictureLoader& operator=(const ScopedPictureLoader&) = delete;

private:
    PictureLoader previous_;
};

// One named picture: loaded on first use and kept for the rest of the run.
// An absence is not remembered, so a later call asks the loader again; a
// loader error reaches the caller and leaves the cache empty.
class NamedPicture {
public:
    explicit NamedPicture(const char* name) : name_(name) {}

    Picture get();
    QString name() const { return QString::fromLatin1(name_); }

private:
    const char* name_;
    Picture cached_;
};
