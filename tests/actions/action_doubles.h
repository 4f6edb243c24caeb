#pragma once

#include "platform/errors.h"
#include "platform/file_manager.h"
#include "platform/service.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

// Records every request to the file manager; answers as told.
class FakeFileManager : public platform::FileManager {
public:
    FakeFileManager() : scope_(*this) {}
    void revealItem(const QString& path) override
    {
        revealed.append(path);
        if (!revealError.isEmpty())
            throw MoxelError(revealError);
    }
    platform::CommandResult showItemProperties(const QString& path) override
    {
        properties.append(path);
        return answer;
    }
    void previewItem(const QString& path) override
    {
        previewed.append(path);
        if (onPreview)
            onPreview();
    }
    platform::CommandResult makeDesktopAlias(const QString& target, const QString& aliasName) override
    {
        aliases.append({target, aliasName});
        return answer;
    }

    QString revealError; // when set, the reveal fails with it
    platform::CommandResult answer;
    std::function<void()> onPreview;
    QStringList revealed, properties, previewed;
    QList<QPair<QString, QString>> aliases;

private:
    platform::ScopedService<platform::FileManager> scope_;
};
