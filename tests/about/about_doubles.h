#pragma once

#include "platform/core/errors.h"
#include "platform/core/service.h"
#include "platform/desktop/dock_tile.h"
#include "platform/system/http_client.h"
#include "support/doubles.h"

#include <QStringList>
#include <optional>

// Answers every GET with the body, or raises the error when one is set.
class FakeHttpClient : public platform::HttpClient {
public:
    FakeHttpClient() : scope_(*this) {}
    QString get(const QString& url, std::chrono::milliseconds timeout, platform::TextLanguage language) override
    {
        urls.append(url);
        lastTimeout = timeout;
        lastLanguage = language;
        if (error)
            throw *error;
        return body;
    }
    QString body;
    std::optional<NetworkError> error;
    QStringList urls;
    std::chrono::milliseconds lastTimeout{0};
    std::optional<platform::TextLanguage> lastLanguage;

private:
    platform::ScopedService<platform::HttpClient> scope_;
};

class FakeDockTile : public platform::DockTile {
public:
    FakeDockTile() : scope_(*this) {}
    void setBadgeLabel(const QString& label) override { labels.append(label); }
    QStringList labels;

private:
    platform::ScopedService<platform::DockTile> scope_;
};

// Sets the interface language for one test and puts it back.
class ScopedLanguage {
public:
    explicit ScopedLanguage(bool french);
    ~ScopedLanguage();

private:
    bool previous_;
};
