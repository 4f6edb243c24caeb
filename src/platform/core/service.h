#pragma once

// A tiny service registry for the platform layer. Each interface names its
// system implementation through defaultImplementation<I>() (defined in the
// folder of this system's implementations); tests swap in doubles with
// ScopedService.

namespace platform {

template <class Interface>
Interface& defaultImplementation();

template <class Interface>
struct ServiceSlot {
    static inline Interface* current = nullptr;
};

template <class Interface>
Interface& use()
{
    if (!ServiceSlot<Interface>::current)
        ServiceSlot<Interface>::current = &defaultImplementation<Interface>();
    return *ServiceSlot<Interface>::current;
}

// Installs a replacement for the lifetime of this object.
template <class Interface>
class ScopedService {
public:
    explicit ScopedService(Interface& replacement)
        : previous_(ServiceSlot<Interface>::current)
    {
        ServiceSlot<Interface>::current = &replacement;
    }
    ~ScopedService() { ServiceSlot<Interface>::current = previous_; }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Interface* previous_;
};

} // namespace platform
