#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"

namespace playset {

// The components one per-frame pass calls (update, the overlay pass), in creation order, so a
// frame visits the enabled ones only rather than every component of the scene. It holds at
// least every component that may run; one found unable to run is dropped as the pass reaches it
// (the pass decides), and comes back when it is enabled again.
//
// A pass walks the components made before it began, in creation order. A component listed while
// a pass is under way is reached by that pass when it was made after the one running now, as it
// would be in a list of every component; one made before it waits for the next pass.
class UpdateList {
public:
    // `bit` marks membership in the component's listed flags.
    explicit UpdateList(std::uint8_t bit) : bit_(bit) {}

    bool contains(const Component* c) const { return (c->listedIn_ & bit_) != 0; }

    void add(Component* c) {
        if (contains(c)) return;
        c->listedIn_ |= bit_;
        const Entry e{c->creationSequence(), c};
        if (extra_.empty() && (main_.empty() || main_.back().seq < e.seq)) {
            main_.push_back(e);  // the usual case: made after everything listed
            return;
        }
        auto at = std::lower_bound(extra_.begin(), extra_.end(), e.seq, [](const Entry& x, unsigned long long s) { return x.seq < s; });
        const std::size_t p = static_cast<std::size_t>(at - extra_.begin());
        extra_.insert(at, e);
        if (walking_ && e.seq < currentSeq_ && p <= extraAt_) ++extraAt_;  // already behind the pass
        if (!walking_ && extra_.size() > kMergeAt && extra_.size() * 8 > main_.size()) merge();
    }

    void remove(Component* c) {
        if (!contains(c)) return;
        c->listedIn_ &= static_cast<std::uint8_t>(~bit_);
        for (std::vector<Entry>* v : {&main_, &extra_}) {
            auto at = std::lower_bound(v->begin(), v->end(), c->creationSequence(),
                                       [](const Entry& x, unsigned long long s) { return x.seq < s; });
            if (at != v->end() && at->c == c) {
                at->c = nullptr;
                ++dead_;
                return;
            }
        }
    }

    // Calls `f(c)` for every listed component made before sequence `bound`, in creation order;
    // `f` returns false for a component that can no longer run, which then leaves the list.
    template <class F>
    void walk(unsigned long long bound, F&& f) {
        walking_ = true;
        mainAt_ = extraAt_ = 0;
        for (;;) {
            const bool fromMain = mainAt_ < main_.size() &&
                                  (extraAt_ >= extra_.size() || main_[mainAt_].seq < extra_[extraAt_].seq);
            if (!fromMain && extraAt_ >= extra_.size()) break;
            std::vector<Entry>& v = fromMain ? main_ : extra_;
            std::size_t& i = fromMain ? mainAt_ : extraAt_;
            const std::size_t at = i++;
            if (v[at].seq >= bound) break;
            Component* c = v[at].c;
            if (!c) continue;
            currentSeq_ = v[at].seq;
            if (!f(c)) {
                // Found again by sequence: `f` may have moved entries of `extra_`.
                remove(c);
            }
        }
        walking_ = false;
        if (extra_.size() > kMergeAt || dead_ * 4 > main_.size() + kMergeAt) merge();
    }

    std::size_t size() const { return main_.size() + extra_.size() - dead_; }

private:
    static constexpr std::size_t kMergeAt = 64;
    struct Entry {
        unsigned long long seq;
        Component* c;
    };

    void merge() {
        std::vector<Entry> out;
        out.reserve(main_.size() + extra_.size() - dead_);
        auto live = [](const Entry& e) { return e.c != nullptr; };
        std::size_t i = 0, j = 0;
        while (i < main_.size() || j < extra_.size()) {
            const bool fromMain = i < main_.size() && (j >= extra_.size() || main_[i].seq < extra_[j].seq);
            const Entry& e = fromMain ? main_[i++] : extra_[j++];
            if (live(e)) out.push_back(e);
        }
        main_.swap(out);
        extra_.clear();
        dead_ = 0;
    }

    std::uint8_t bit_;
    std::vector<Entry> main_;   // sorted by sequence; entries of removed components are null
    std::vector<Entry> extra_;  // sorted; components listed out of order, merged in from time to time
    std::size_t dead_ = 0;
    bool walking_ = false;
    std::size_t mainAt_ = 0, extraAt_ = 0;
    unsigned long long currentSeq_ = 0;
};

}  // namespace playset
