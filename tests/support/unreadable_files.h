#pragma once

#include "platform/system/file_access.h"

#include <QStringList>
#include <utility>

// The real file system, but for the paths a test names: they are there and
// cannot be read, whoever runs the test (root may read every file).
class UnreadableFiles : public platform::FileAccess {
public:
    explicit UnreadableFiles(QStringList paths) : paths_(std::move(paths)), scope_(*this) {}
    bool exists(const QString& path) override { return real_.exists(path); }
    bool isReadable(const QString& path) override { return !paths_.contains(path) && real_.isReadable(path); }

private:
    QStringList paths_;
    platform::FileAccess& real_ = platform::defaultImplementation<platform::FileAccess>();
    platform::ScopedService<platform::FileAccess> scope_;
};

// No file at all, whoever asks: records each path asked, so that a test
// sees where a file is looked for without any being read.
class AbsentFiles : public platform::FileAccess {
public:
    AbsentFiles() : scope_(*this) {}
    bool exists(const QString& path) override
    {
        asked.append(path);
        return false;
    }
    bool isReadable(const QString& path) override
    {
        asked.append(path);
        return false;
    }
    QStringList asked;

private:
    platform::ScopedService<platform::FileAccess> scope_;
};
