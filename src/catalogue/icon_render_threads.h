#pragma once

#include "catalogue/icon_rendering.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// How many threads render the scan's icons at once, the scan's own included:
// 1 renders each icon on the scan's thread. Defaults to one per processor.
void SetRenderThreads(int threads);
int RenderThreads();

// The icons of one folder's scan, rendered on other threads while the scan
// goes on and taken by the scan on its own thread, in its order. A thread
// that waits for an icon renders the next ones meanwhile, so no thread waits
// while an icon remains to be rendered.
class IconRenders {
public:
    // Starts the render threads.
    IconRenders();
    // Stops them, once they are done with the render each has begun.
    ~IconRenders();
    IconRenders(const IconRenders&) = delete;
    IconRenders& operator=(const IconRenders&) = delete;

    // Asks for a bundle's icon (see ModuleIcones::RenderIcon); its ticket.
    size_t ask(const QString& bundle, const std::optional<QString>& iconFile, qint64 size, double pixelRatio);
    // The icon asked for with that ticket, as ModuleIcones::ChargerIconeOriginale
    // gives it; on the main thread. Throws what the file icon throws.
    Picture take(size_t ticket);

private:
    struct Render {
        std::function<ModuleIcones::RenderedIcon()> work;
        ModuleIcones::RenderedIcon result;
        bool done = false;
        QString bundle;
        qint64 size = 0;
        double pixelRatio = 1.0;
    };
    // Renders the next render no thread has begun, unlocked meanwhile; false
    // when there is none. Called with the mutex held.
    bool renderNext(std::unique_lock<std::mutex>& lock);
    // A render thread's work: renders until the scan ends.
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Render> renders_; // by ticket; a deque keeps them in place as it grows
    size_t next_ = 0;            // the first render no thread has begun
    bool closing_ = false;
    int pooled_ = 0;                   // render threads of Qt's pool still serving
    std::vector<std::thread> helpers_; // last: started once the rest is ready
};
