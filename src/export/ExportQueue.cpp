/*
 * Works through a list of exports one at a time with a single exporter. Adding an item or settling
 * the running one leads to startNext, which hands over the first waiting item; the exporter's
 * state signal leads to exporterChanged, which settles that item and calls startNext again. Once
 * nothing waits or runs, a delayed clearing takes the finished items off the list.
 */
#include "export/ExportQueue.h"

#include <algorithm>
#include <utility>

#include "media/MediaStore.h"
#include "platform/dispatch/MainThread.h"

namespace lumivane {

ExportQueue::ExportQueue(Setup setup, QObject* parent)
    : QObject(parent),
      clock_(std::move(setup.clock)),
      exporter_(new Exporter(std::move(setup.exporter), this)),
      schedule_(std::move(setup.schedule)) {
    startedAt_ = clock_.now();
    if (!schedule_) schedule_ = [](std::chrono::milliseconds delay, std::function<void()> work) {
        runOnMainAfter(delay, std::move(work));
    };
    connect(exporter_, &Exporter::progressChanged, this, [this] {
        progress_ = exporter_->progress();
        emit progressChanged();
    });
    // The QPointer turns null if the queue is destroyed before the work runs. The state isn't
    // passed along: exporterChanged reads what it is by then.
    connect(exporter_, &Exporter::stateChanged, this, [this] {
        runOnMain([self = QPointer<ExportQueue>(this)] {
            if (self) self->exporterChanged();
        });
    });
}

ExportQueue::~ExportQueue() = default;

void ExportQueue::add(const Project& project, MediaStore& media, const ExportSettings& settings,
                      const std::filesystem::path& url) {
    // A bare pointer, read again at each start: the store must outlive the items still waiting,
    // and the latest one given serves every later start.
    media_ = &media;
    // Otherwise a clearing armed earlier could fire soon after this export ends and cut its own
    // delay short.
    stopClearTimer();
    items_.push_back(Item{Uuid::random(), url, project, settings, Status::waiting()});
    emit itemsChanged();
    startNext();
}

void ExportQueue::startNext() {
    if (!find(Status::Kind::running) && media_) {
        if (Item* next = find(Status::Kind::waiting)) {
            // Marked before the exporter is called, so that a startNext reached meanwhile finds a
            // running item and starts no second one.
            next->status = Status::running();
            emit itemsChanged();
            progress_ = 0;
            emit progressChanged();
            startedAt_ = clock_.now();
            // Copies: the exporter may finish (and the list change) before it returns.
            const Project project = next->project;
            const ExportSettings settings = next->settings;
            const std::filesystem::path url = next->url;
            exporter_->resetIfFinished();
            exporter_->exportTo(project, *media_, settings, url);
            return;
        }
    }
    // Still busy means the end of the running item will lead back here; the clearing is armed only
    // when every item is finished.
    if (isBusy()) return;
    if (!items_.empty()) armClearTimer();
}

void ExportQueue::cancel(const Uuid& id) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.id == id; });
    if (it == items_.end()) return;
    switch (it->status.kind) {
    case Status::Kind::running:
        // The item turns cancelled when the exporter reports idle.
        exporter_->cancel();
        break;
    // The exporter has not been given this item, so it is settled on the spot.
    case Status::Kind::waiting:
        it->status = Status::cancelled();
        emit itemsChanged();
        break;
    default:
        break;
    }
}

void ExportQueue::clearFinished() {
    const auto removed = std::remove_if(items_.begin(), items_.end(), [](const Item& item) { return item.status.finished(); });
    if (removed == items_.end()) return;
    items_.erase(removed, items_.end());
    emit itemsChanged();
}

// Scheduled work isn't withdrawn but outdated by its number: armed as 4, it does nothing once an
// add or a newer arming has made the count 5.
void ExportQueue::armClearTimer() {
    const std::uint64_t generation = ++clearGeneration_;
    schedule_(clearDelay, [self = QPointer<ExportQueue>(this), generation] {
        if (!self || self->clearGeneration_ != generation) return;
        if (!self->isBusy() && !self->holdOpen) self->clearFinished();
    });
}

void ExportQueue::stopClearTimer() { ++clearGeneration_; }

std::optional<ExportQueue::Item> ExportQueue::current() const {
    for (const Item& item : items_)
        if (item.status.kind == Status::Kind::running) return item;
    return std::nullopt;
}

int ExportQueue::waitingCount() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                          [](const Item& item) { return item.status.kind == Status::Kind::waiting; }));
}

bool ExportQueue::isBusy() const {
    return std::any_of(items_.begin(), items_.end(), [](const Item& item) { return !item.status.finished(); });
}

// Assumes a steady pace: 30 s elapsed at 0.25 gives 30 × 0.75 / 0.25 = 90 s left. Up to 0.03 there
// is no estimate, which also keeps zero out of the division.
std::optional<double> ExportQueue::timeLeft() const {
    if (!find(Status::Kind::running) || progress_ <= 0.03) return std::nullopt;
    const double elapsed = clock_.now() - startedAt_;
    return elapsed * (1 - progress_) / progress_;
}

void ExportQueue::exporterChanged() {
    Item* item = find(Status::Kind::running);
    if (!item) return;
    const Exporter::State& state = exporter_->state();
    switch (state.kind) {
    case Exporter::State::Kind::done: item->status = Status::done(); break;
    case Exporter::State::Kind::failed: item->status = Status::failed(state.message); break;
    case Exporter::State::Kind::idle: item->status = Status::cancelled(); break;
    case Exporter::State::Kind::running: return;
    }
    emit itemsChanged();
    // The item must have left the running state by now, or startNext would start nothing.
    startNext();
}

ExportQueue::Item* ExportQueue::find(Status::Kind kind) {
    return const_cast<Item*>(std::as_const(*this).find(kind));
}

// The first match in list order, so waiting items start in the order they were added. The pointer
// leads into items_ and holds only until the list changes.
const ExportQueue::Item* ExportQueue::find(Status::Kind kind) const {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.status.kind == kind; });
    return it == items_.end() ? nullptr : &*it;
}

}  // namespace lumivane
