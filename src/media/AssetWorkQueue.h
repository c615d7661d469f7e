#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "model/Uuid.h"

namespace lumivane {

// The queue of per-asset work that is done one asset at a time (scrub proxies, filmstrips), with the
// bookkeeping that makes forgetting an asset while its work runs safe: the late result is thrown away, and
// a request that came in the meantime waits until that work has ended.
//
// An asset is queued, worked on, stale (worked on after a forget) or absent. Request is any type with an
// `id` (Uuid). Not thread-safe: its owner uses it on one thread.
template <class Request>
class AssetWorkQueue {
public:
    const std::deque<Request>& queue() const { return queue_; }
    const std::optional<Uuid>& working() const { return working_; }
    const std::set<Uuid>& stale() const { return stale_; }
    const std::map<Uuid, Request>& again() const { return again_; }

    bool isWorkingOn(const Uuid& id) const { return working_ == id; }
    bool isQueued(const Uuid& id) const {
        return std::any_of(queue_.begin(), queue_.end(), [&](const Request& r) { return r.id == id; });
    }

    // A request for an asset forgotten while it is worked on is parked (replacing an earlier one) and true
    // is returned; the caller then does nothing more with it.
    bool parkIfStale(const Request& request) {
        if (!(working_ == request.id && stale_.count(request.id))) return false;
        again_.insert_or_assign(request.id, request);
        return true;
    }

    void pushBack(Request request) { queue_.push_back(std::move(request)); }
    // At the front, in place of any queued request for the same asset.
    void pushFront(Request request) {
        remove(request.id);
        queue_.push_front(std::move(request));
    }
    // Drops the asset's queued requests, keeping the order of the others.
    void remove(const Uuid& id) {
        std::erase_if(queue_, [&](const Request& r) { return r.id == id; });
    }
    // The asset is forgotten: its queued requests go, and work under way for it turns stale.
    void forget(const Uuid& id) {
        remove(id);
        if (working_ == id) stale_.insert(id);
    }

    // The next request to work on, now marked as worked on; none while working or when nothing is queued.
    std::optional<Request> takeNext() {
        if (working_ || queue_.empty()) return std::nullopt;
        Request next = std::move(queue_.front());
        queue_.pop_front();
        working_ = next.id;
        return next;
    }

    // The work for the asset has ended. False when its result must be thrown away (the asset was forgotten
    // meanwhile); a request parked for it then goes to the back of the queue.
    bool finish(const Uuid& id) {
        working_.reset();
        if (!stale_.erase(id)) return true;
        if (auto parked = again_.find(id); parked != again_.end()) {
            queue_.push_back(std::move(parked->second));
            again_.erase(parked);
        }
        return false;
    }

private:
    std::deque<Request> queue_;
    std::optional<Uuid> working_;
    std::set<Uuid> stale_;
    std::map<Uuid, Request> again_;
};

}  // namespace lumivane
