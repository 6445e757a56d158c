#include "engine/scene/Statics.h"

namespace playset {

std::size_t newStaticSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void StaticStore::clearScene() {
    // Moved out first: a value's destructor may itself reach a static.
    std::vector<std::unique_ptr<Slot>> old;
    for (auto& s : slots_)
        if (s && s->lifetime == StaticLifetime::Scene) old.push_back(std::move(s));
}

void StaticStore::clearAll() {
    auto old = std::move(slots_);
    slots_.clear();
}

}  // namespace playset
