#include "book/fault_points.h"

#include <atomic>

namespace {
std::atomic<FaultHook> g_hook{nullptr};
}  // namespace

void SetFaultHook(FaultHook hook) {
    g_hook.store(hook);
}

void ReachFaultPoint(FaultPoint point) {
    if (const FaultHook hook = g_hook.load()) {
        hook(point);
    }
}
