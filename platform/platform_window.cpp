#include "platform_window.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct PlatformWindow {
    std::string class_name;
};

namespace {

std::vector<std::unique_ptr<PlatformWindow>> &windows()
{
    static std::vector<std::unique_ptr<PlatformWindow>> registered;
    return registered;
}

} // namespace

extern "C" PlatformWindow *platform_window_register(const char *class_name)
{
    if (class_name == nullptr)
        return nullptr;
    const size_t length = strnlen(class_name, PLATFORM_WINDOW_CLASS_MAX + 1);
    if (length == 0 || length > PLATFORM_WINDOW_CLASS_MAX)
        return nullptr;
    if (platform_window_find(class_name) != nullptr)
        return nullptr;
    windows().push_back(std::make_unique<PlatformWindow>(PlatformWindow{class_name}));
    return windows().back().get();
}

extern "C" PlatformWindow *platform_window_find(const char *class_name)
{
    if (class_name == nullptr)
        return nullptr;
    for (const auto &window : windows())
        if (window->class_name == class_name)
            return window.get();
    return nullptr;
}

extern "C" void platform_window_unregister(PlatformWindow *window)
{
    auto &list = windows();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == window) {
            list.erase(it);
            return;
        }
    }
}
