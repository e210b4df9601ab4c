/*
 * Keeps the registered listeners and the touches in flight, and decides who hears what.
 * touchBegan() asks the listeners in hearing order and records those that accept as claimers of
 * the touch; moves, ends and cancels then go through deliver() to these claimers alone. Callbacks
 * may remove listeners or cancel touches while a loop runs, so the loops work on copied lists of
 * shared entries, check the removed flag and look the touch up again by id. Switching the
 * dispatcher off cancels the touches in flight.
 */
#include "engine/core/TouchDispatcher.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
// Shared between the listener list, hearing orders and claimed lists. The node is a plain pointer
// that is dereferenced later, so its entries have to be removed before the node is destroyed.
struct Entry {
    RefPtr<TouchListener> listener;
    Node* node = nullptr; // scene-graph listeners only
    int priority = 0;     // fixed-priority listeners only
    // Registration number, rising by one per entry; it breaks ties in the hearing order.
    uint64_t seq = 0;
    // Tells holders of a copied list that the entry has left the dispatcher.
    bool removed = false;
};
using EntryPtr = std::shared_ptr<Entry>;

// The touch lives on the heap, so its address survives moving the record; that address tells it
// from a later touch with the same id.
struct ActiveTouch {
    std::unique_ptr<Touch> touch;
    std::vector<EntryPtr> claimed; // listeners that took the began event, in hearing order
};

// Drawing order of the running tree: children with z < 0, the node, then the others.
// Invisible subtrees are left out, so their listeners never hear.
void collectDrawOrder(Node* node, std::unordered_map<const Node*, int>& order, int& counter) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Relies on the children being sorted by z, as it stops at the first one that is not negative.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(children[i], order, counter);
    // Higher numbers are drawn later: with childless children at z -1, 0 and 2, the first gets 0,
    // this node 1 and the others 2 and 3.
    order[node] = counter++;
    for (; i < children.size(); ++i) collectDrawOrder(children[i], order, counter);
}
} // namespace

struct TouchDispatcher::Impl {
    std::vector<EntryPtr> entries;
    std::map<int, ActiveTouch> active;
    uint64_t nextSeq = 1;
    bool enabled = true;

    void add(TouchListener* listener, Node* node, int priority) {
        if (!listener) return;
        // A listener has one entry at most, whatever the node or priority; the first registration
        // stands.
        for (auto& e : entries) {
            if (e->listener.get() == listener) {
                logTagged("engine", "touch listener added twice, ignored");
                return;
            }
        }
        auto e = std::make_shared<Entry>();
        e->listener = listener;
        e->node = node;
        e->priority = priority;
        e->seq = nextSeq++;
        entries.push_back(std::move(e));
    }

    template <class Pred>
    void removeIf(Pred pred) {
        auto it = std::remove_if(entries.begin(), entries.end(), [&](const EntryPtr& e) {
            if (!pred(*e)) return false;
            // Marked as well as taken out, because a loop further up the call stack may still hold
            // this entry.
            e->removed = true;
            return true;
        });
        entries.erase(it, entries.end());
    }

    // Listeners in hearing order: fixed < 0, scene graph from the top down, fixed > 0.
    std::vector<EntryPtr> hearingOrder() {
        // Built afresh for each began touch or back key, so changes in the tree and its visibility
        // count at once.
        std::vector<EntryPtr> below, graph, above;
        bool anyGraph = false;
        for (auto& e : entries) {
            // A node decides the group, whatever the priority; a fixed priority of 0 ends up among
            // those above.
            if (e->node)
                anyGraph = true;
            else if (e->priority < 0)
                below.push_back(e);
            else
                above.push_back(e);
        }
        auto byPriority = [](const EntryPtr& a, const EntryPtr& b) {
            // Lower priority first, and the earlier registration first among equals, the reverse
            // of the tie rule for scene-graph listeners.
            return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
        };
        std::sort(below.begin(), below.end(), byPriority);
        std::sort(above.begin(), above.end(), byPriority);
        // The tree is only walked when some listener needs it.
        if (anyGraph) {
            std::unordered_map<const Node*, int> order;
            int counter = 0;
            if (Scene* scene = Director::getInstance().getRunningScene()) collectDrawOrder(scene, order, counter);
            std::vector<std::pair<int, EntryPtr>> ranked;
            for (auto& e : entries) {
                if (!e->node || !e->node->isRunning()) continue;
                auto it = order.find(e->node);
                // Nodes in invisible subtrees or outside the running scene have no number and drop
                // out here.
                if (it != order.end()) ranked.emplace_back(it->second, e);
            }
            std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
                // The node drawn last hears first: a button numbered 3 comes before a background
                // numbered 0.
                if (a.first != b.first) return a.first > b.first;
                return a.second->seq > b.second->seq; // same node: the later listener is on top
            });
            for (auto& r : ranked) graph.push_back(r.second);
        }
        std::vector<EntryPtr> all;
        all.reserve(below.size() + graph.size() + above.size());
        all.insert(all.end(), below.begin(), below.end());
        all.insert(all.end(), graph.begin(), graph.end());
        all.insert(all.end(), above.begin(), above.end());
        return all;
    }

    // Asked again right before each began or back callback, since an earlier callback in the same
    // round may have removed, disabled or hidden what the hearing order still contains.
    static bool canHear(const Entry& e) {
        if (e.removed || !e.listener->isEnabled()) return false;
        if (!e.node) return true;
        if (!e.node->isRunning()) return false;
        for (const Node* n = e.node; n; n = n->getParent()) {
            if (!n->isVisible()) return false;
        }
        return true;
    }
};

TouchDispatcher::TouchDispatcher() : impl_(std::make_unique<Impl>()) {}

TouchDispatcher::~TouchDispatcher() = default;

void TouchDispatcher::addListenerWithSceneGraphPriority(TouchListener* listener, Node* node) {
    if (!node) {
        logTagged("engine", "touch listener without a node ignored");
        return;
    }
    impl_->add(listener, node, 0);
}

void TouchDispatcher::addListenerWithFixedPriority(TouchListener* listener, int priority) {
    impl_->add(listener, nullptr, priority);
}

void TouchDispatcher::removeListener(TouchListener* listener) {
    impl_->removeIf([&](const Entry& e) { return e.listener.get() == listener; });
}

void TouchDispatcher::removeListenersForNode(Node* node) {
    if (!node || impl_->entries.empty()) return;
    impl_->removeIf([&](const Entry& e) { return e.node == node; });
}

void TouchDispatcher::removeAllListeners() {
    impl_->removeIf([](const Entry&) { return true; });
}

bool TouchDispatcher::backPressed() {
    if (!impl_->enabled) return false;
    // The first handler that returns true ends the round.
    for (auto& e : impl_->hearingOrder()) {
        if (!Impl::canHear(*e) || !e->listener->onBack) continue;
        // The reference and the copied function outlive the call even if the handler removes its
        // own listener or replaces onBack.
        RefPtr<TouchListener> keep(e->listener);
        auto back = keep->onBack;
        if (back()) return true;
    }
    return false;
}

void TouchDispatcher::touchBegan(int id, const Vec2& p) {
    if (!impl_->enabled) return;
    Director::getInstance().requestRedraw();
    if (impl_->active.count(id)) touchCancelled(id, p); // a lost end: start over cleanly
    ActiveTouch at;
    at.touch = std::make_unique<Touch>(id, p);
    Touch* touch = at.touch.get();
    auto order = impl_->hearingOrder();
    // Stored before any callback runs, so that a cancel from inside a callback finds the touch.
    auto& slot = impl_->active[id];
    slot = std::move(at);
    for (auto& e : order) {
        if (!Impl::canHear(*e) || !e->listener->onTouchBegan) continue;
        RefPtr<TouchListener> keep(e->listener);
        auto began = keep->onTouchBegan;
        const bool taken = began(touch);
        // The callback may have cancelled this touch or begun another under the same id, so the
        // earlier reference into the map cannot be relied on.
        auto it = impl_->active.find(id);
        if (it == impl_->active.end() || it->second.touch.get() != touch) return; // cancelled meanwhile
        // Swallowing takes effect only for a listener that accepted the touch and is still
        // registered; otherwise the next one is asked.
        if (taken && !e->removed) {
            it->second.claimed.push_back(e);
            if (keep->isSwallowTouches()) break;
        }
    }
    // Without a claimer the record goes, and later events for this id find nothing to deliver.
    auto it = impl_->active.find(id);
    if (it != impl_->active.end() && it->second.claimed.empty()) impl_->active.erase(it);
}

namespace {
enum class Phase { Moved, Ended, Cancelled };
}

// Who hears was settled in touchBegan(): only removed entries are skipped, so a claimer hidden or
// disabled since then still gets the end of its touch.
static void deliver(std::map<int, ActiveTouch>& active, int id, const Vec2& p, Phase phase) {
    auto it = active.find(id);
    if (it == active.end()) return;
    Touch* touch = it->second.touch.get();
    touch->moveTo(p);
    // Keep the touch record alive through the callbacks; ended and cancelled retire it first.
    std::unique_ptr<Touch> owned;
    // A copy, because the record may be erased below or by a callback.
    std::vector<EntryPtr> claimed = it->second.claimed;
    if (phase != Phase::Moved) {
        owned = std::move(it->second.touch);
        active.erase(it);
    }
    for (auto& e : claimed) {
        if (e->removed) continue;
        RefPtr<TouchListener> keep(e->listener);
        std::function<void(Touch*)> fn = phase == Phase::Moved   ? keep->onTouchMoved
                                         : phase == Phase::Ended ? keep->onTouchEnded
                                                                 : keep->onTouchCancelled;
        if (fn) fn(touch);
        // During a move the map still owns the touch, so a callback that cancels it destroys it;
        // the address is compared before the next listener would get it.
        if (phase == Phase::Moved) {
            auto again = active.find(id);
            if (again == active.end() || again->second.touch.get() != touch) return;
        }
    }
}

void TouchDispatcher::touchMoved(int id, const Vec2& p) {
    if (!impl_->enabled) return;
    Director::getInstance().requestRedraw();
    deliver(impl_->active, id, p, Phase::Moved);
}

void TouchDispatcher::touchEnded(int id, const Vec2& p) {
    if (!impl_->enabled) return;
    Director::getInstance().requestRedraw();
    deliver(impl_->active, id, p, Phase::Ended);
}

// Not held back by the enabled flag, unlike the other touch events.
void TouchDispatcher::touchCancelled(int id, const Vec2& p) { deliver(impl_->active, id, p, Phase::Cancelled); }

void TouchDispatcher::setEnabled(bool enabled) {
    if (impl_->enabled == enabled) return;
    // Set before the cancels go out, so a touch begun from one of their callbacks is dropped.
    impl_->enabled = enabled;
    if (!enabled) {
        // Collected first, since each delivery erases its record from the map being walked. The
        // cancel reports the touch's last known location.
        std::vector<std::pair<int, Vec2>> inFlight;
        for (auto& [id, at] : impl_->active) inFlight.emplace_back(id, at.touch->getLocation());
        for (auto& [id, loc] : inFlight) deliver(impl_->active, id, loc, Phase::Cancelled);
    }
}

bool TouchDispatcher::isEnabled() const { return impl_->enabled; }

} // namespace eng
