#include "abruptexit.h"

#include <utility>

namespace {

struct ExitHook
{
    std::function<void()> action;

    ~ExitHook()
    {
        if (action)
            std::exchange(action, {})();
    }
};

} // namespace

void OnAbruptExit(std::function<void()> action)
{
    // exit() destroys the calling thread's thread_local objects before it runs the atexit
    // handlers and destroys the static ones (Qt's among them), in which an atexit handler
    // registered now would find parts already gone.
    thread_local ExitHook hook;
    hook.action = std::move(action);
}
