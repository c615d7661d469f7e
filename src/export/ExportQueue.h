#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportSettings.h"
#include "export/Exporter.h"
#include "model/Project.h"
#include "model/Uuid.h"
#include "platform/audio/HostClock.h"

namespace lumivane {

class MediaStore;

// The editor's line of exports: items wait, run one at a time through the queue's one exporter and end
// done, failed or cancelled. Finished items are cleared 12 s after the queue last found nothing left to
// do, unless the job list is open then (holdOpen); adding an item stops a pending clear.
//
// Published state: items and progress (the running item's, mirrored from the exporter), each announced
// by its signal on every change.
//
// Thread contract: main thread only, every member. The exporter's state changes are taken up at a later
// turn of the main loop, where the exporter's state is read afresh, so a state that changes and changes
// back within one turn is never seen.
class ExportQueue : public QObject {
    Q_OBJECT

public:
    struct Status {
        enum class Kind { failed, waiting, running, done, cancelled };
        Kind kind = Kind::waiting;
        std::string message;  // failed: the exporter's text

        static Status failed(std::string message) { return {Kind::failed, std::move(message)}; }
        static Status waiting() { return {}; }
        static Status running() { return {Kind::running, {}}; }
        static Status done() { return {Kind::done, {}}; }
        static Status cancelled() { return {Kind::cancelled, {}}; }

        bool finished() const { return kind != Kind::waiting && kind != Kind::running; }
        friend bool operator==(const Status&, const Status&) = default;
    };

    struct Item {
        Uuid id;
        std::filesystem::path url;
        Project project;  // the project as it was when the item was added
        ExportSettings settings;
        Status status;
    };

    // Runs work on the main thread once the delay has passed (default: runOnMainAfter).
    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    struct Setup {
        Exporter::Services exporter;  // what the queue's exporter stands on
        HostClock clock;              // times the running item, for the time left
        Scheduler schedule;           // the clear timer
    };

    static constexpr std::chrono::milliseconds clearDelay{12000};

    explicit ExportQueue(Setup setup = {}, QObject* parent = nullptr);
    ~ExportQueue() override;

    const std::vector<Item>& items() const { return items_; }
    double progress() const { return progress_; }
    // Set while the job list is shown: the timed clear leaves the finished items alone. The job list arms
    // the clear timer again when it closes on a queue that is not busy.
    bool holdOpen = false;

    // Queues an export of the project to url (replacing that file once written) and starts it when
    // nothing runs. The media store is held weakly, the newest one replacing the one before.
    void add(const Project& project, MediaStore& media, const ExportSettings& settings,
             const std::filesystem::path& url);
    // Starts the first waiting item when nothing runs; with only finished items left, arms the clear.
    void startNext();
    // Cancels the item: a waiting one at once; the running one once the exporter reports back. An
    // unknown id, or an item that has finished, is left alone.
    void cancel(const Uuid& id);
    // Removes every finished item in one change.
    void clearFinished();
    // (Re)starts the 12-second clear timer.
    void armClearTimer();

    std::optional<Item> current() const;
    int waitingCount() const;
    bool isBusy() const;
    // Seconds left for the running item, estimated from its progress; none in the first 3 percent.
    std::optional<double> timeLeft() const;

signals:
    void itemsChanged();
    void progressChanged();

private:
    // The exporter's state as it stands now, taken into the running item.
    void exporterChanged();
    void stopClearTimer();
    Item* find(Status::Kind kind);
    const Item* find(Status::Kind kind) const;

    std::vector<Item> items_;
    double progress_ = 0;
    HostClock clock_;
    double startedAt_ = 0;
    Exporter* exporter_ = nullptr;  // a child of the queue
    QPointer<MediaStore> media_;
    Scheduler schedule_;
    std::uint64_t clearGeneration_ = 0;  // a timer fires only when it is the latest one armed
};

}  // namespace lumivane
