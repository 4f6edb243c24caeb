#pragma once

#include "platform/authentication/local_authentication.h"
#include "platform/core/errors.h"
#include "platform/core/service.h"
#include "platform/desktop/file_manager.h"
#include "platform/desktop/keyboard_state.h"
#include "platform/system/hidden_flag.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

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

// Records the hidden marks asked for.
class RecordingHiddenFlag : public platform::HiddenFlag {
public:
    RecordingHiddenFlag() : scope_(*this) {}
    void setHidden(const QString& path, bool hidden) override { marks.append({path, hidden}); }
    QList<QPair<QString, bool>> marks;

private:
    platform::ScopedService<platform::HiddenFlag> scope_;
};

class FakeKeyboard : public platform::KeyboardState {
public:
    FakeKeyboard() : scope_(*this) {}
    bool optionKeyDown() override { return option; }
    bool option = false;

private:
    platform::ScopedService<platform::KeyboardState> scope_;
};

// Local authentication answered by the test. Each evaluation waits in
// `pending` until the test answers it.
class FakeAuthentication : public platform::LocalAuthentication {
public:
    FakeAuthentication() : scope_(*this) {}

    bool available() override { return isAvailable; }
    std::unique_ptr<platform::AuthenticationContext> makeContext() override
    {
        if (throwOnMake)
            throw platform::AuthenticationException(QStringLiteral("native call failed"));
        return std::make_unique<Context>(*this);
    }

    // Answers the evaluation in progress, as the system does later.
    void answer(bool success, std::optional<QString> error = std::nullopt)
    {
        auto answered = std::move(pending);
        pending = nullptr;
        answered({success, std::move(error)});
    }

    bool isAvailable = true;
    bool throwOnMake = false;
    bool canEvaluate = true;
    std::optional<QString> refusal;
    std::function<void(const platform::AuthenticationAnswer&)> pending;
    QList<int> policies;
    QString reason;
    QString fallbackTitle;
    std::optional<platform::TextLanguage> textLanguage;

private:
    class Context : public platform::AuthenticationContext {
    public:
        explicit Context(FakeAuthentication& owner) : owner_(owner) {}
        bool canEvaluatePolicy(int policy, std::optional<QString>& error) override
        {
            owner_.policies.append(policy);
            error = owner_.refusal;
            return owner_.canEvaluate;
        }
        void evaluatePolicy(int policy, const QString& why,
                            std::function<void(const platform::AuthenticationAnswer&)> answered) override
        {
            owner_.policies.append(policy);
            owner_.reason = why;
            owner_.fallbackTitle = localizedFallbackTitle;
            owner_.textLanguage = textLanguage;
            owner_.pending = std::move(answered);
        }

    private:
        FakeAuthentication& owner_;
    };

    platform::ScopedService<platform::LocalAuthentication> scope_;
};
