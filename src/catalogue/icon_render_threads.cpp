#include "catalogue/icon_render_threads.h"

#include "platform/icons/workspace_icons.h"

#include <QThread>
#include <QThreadPool>

#include <system_error>

namespace {

int renderThreads = 0; // 0: not chosen yet

} // namespace

void SetRenderThreads(int threads)
{
    renderThreads = std::max(1, threads);
}

int RenderThreads()
{
    if (renderThreads == 0)
        SetRenderThreads(QThread::idealThreadCount());
    return renderThreads;
}

IconRenders::IconRenders()
{
    // The scan's own thread is the last of them, when it waits for an icon.
    // The others run on Qt's global pool where it has room: Qt converts and
    // scales an image on the calling thread alone when that is one of the
    // pool's, rather than across the pool's threads beside every render
    // thread, so the renders never ask for more threads than there are
    // processors. One of its threads is left for the image work of others
    // (the scan's own, which waits on it).
    QThreadPool* pool = QThreadPool::globalInstance();
    try {
        for (int i = 1; i < RenderThreads(); ++i) {
            if (pool->activeThreadCount() < pool->maxThreadCount() - 1) {
                {
                    const std::lock_guard lock(mutex_);
                    ++pooled_;
                }
                pool->start([this] {
                    serve();
                    const std::lock_guard lock(mutex_);
                    --pooled_;
                    changed_.notify_all();
                });
            } else {
                helpers_.emplace_back([this] { serve(); });
            }
        }
    } catch (const std::system_error&) {
        // Fewer threads: the scan's own renders what they leave.
    }
}

IconRenders::~IconRenders()
{
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return pooled_ == 0; });
    lock.unlock();
    for (std::thread& helper : helpers_)
        helper.join();
}

size_t IconRenders::ask(const QString& bundle, const std::optional<QString>& iconFile, qint64 size, double pixelRatio)
{
    // Taken here, on the main thread; a render thread only reads the icon's file through it.
    platform::WorkspaceIcons* workspace = &platform::use<platform::WorkspaceIcons>();
    Render render;
    render.work = [workspace, bundle, iconFile, size, pixelRatio] {
        return ModuleIcones::RenderIcon(*workspace, bundle, iconFile, size, pixelRatio);
    };
    render.bundle = bundle;
    render.size = size;
    render.pixelRatio = pixelRatio;
    const std::lock_guard lock(mutex_);
    renders_.push_back(std::move(render));
    changed_.notify_one();
    return renders_.size() - 1;
}

Picture IconRenders::take(size_t ticket)
{
    std::unique_lock lock(mutex_);
    Render& render = renders_.at(ticket);
    while (!render.done) {
        if (!renderNext(lock))
            changed_.wait(lock);
    }
    const ModuleIcones::RenderedIcon result = std::move(render.result);
    render.result = {};
    lock.unlock();
    return ModuleIcones::FinishIcon(result, render.bundle, render.size, render.pixelRatio);
}

bool IconRenders::renderNext(std::unique_lock<std::mutex>& lock)
{
    if (next_ >= renders_.size())
        return false;
    Render& render = renders_[next_++]; // stays in place while others are added
    lock.unlock();
    ModuleIcones::RenderedIcon result = render.work();
    lock.lock();
    render.result = std::move(result);
    render.work = nullptr;
    render.done = true;
    changed_.notify_all();
    return true;
}

void IconRenders::serve()
{
    std::unique_lock lock(mutex_);
    while (!closing_) {
        if (!renderNext(lock))
            changed_.wait(lock);
    }
}
