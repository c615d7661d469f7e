#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "platform/audio/HostClock.h"

class QPainter;
class QTimer;

namespace lumivane {

// The parked cursors of outside agents that edit the live editor: when the show of one tool call ends,
// its cursor stays where it let go, bobbing with its name tag, until the same agent's next call takes
// it back, or for at most 12.5 s (fully there for 12 s, then fading for half a second).
//
// The cursors live in their own click-through child of the main window over its client area, so they
// outlast the show's overlay; it is made on the first parking and kept (empty) afterwards. A 33 ms
// timer moves and fades them while anything is parked, and stops once nothing is.
//
// Coordinates: the host window's client area, origin top left, y down, in points. A cursor's point is
// the top-left corner of its arrow's box (CursorArt.h).
//
// Thread contract: main thread only.
class AgentPresence : public QObject {
public:
    struct Parked {
        QString name;
        QColor color;
        QImage arrow;           // made once per parked cursor
        double tagWidth = 0;    // measured once per parked cursor
        QPointF at;             // where it was parked
        double since = 0;       // clock seconds when it was parked
        // This frame's place and opacity.
        QPointF position;
        double opacity = 1;
    };

    static constexpr double lifetime = 12.5;  // seconds from parking until it is gone

    // The program's one presence, made on first use with no overlay, nothing parked and no timer.
    static AgentPresence& shared();

    explicit AgentPresence(HostClock clock = {}, QObject* parent = nullptr);
    ~AgentPresence() override;

    // The clock that times the parked cursors (tests move it by hand).
    void setClock(HostClock clock) { clock_ = std::move(clock); }

    // Makes sure the overlay covers this host: nothing when it already does; else a new overlay replaces
    // the old one, and what was parked over the old host goes.
    void attach(QWidget* host);
    // A new parked cursor of that name and colour at the scale, at the origin, parked at time 0.
    static Parked makeParked(const QString& name, const QColor& color, double scale);
    // Parks the agent's cursor at `at` over the host: a cursor of that name already parked is reused
    // (its place in the stack kept) and its time restarts. The cursor shows at once; the timer runs.
    void park(QWidget* host, const QString& name, const QColor& color, QPointF at);
    // One frame: follows the host's size, bobs and fades every cursor, drops those past their lifetime,
    // and stops the timer once nothing is parked.
    void tick();
    // Takes the agent's parked cursor away and answers where it was; nothing when none is parked.
    std::optional<QPointF> unpark(const QString& name);

    // The bob's phase of a name: its hash's signed remainder by 7, in -6…6.
    static int phase(const QString& name);

    const std::vector<Parked>& parked() const { return parked_; }
    const Parked* find(const QString& name) const;
    bool ticking() const { return timer_ != nullptr; }
    QWidget* overlay() const { return overlay_; }

    // What the overlay paints this frame, and the painting itself: each cursor's tag, then its arrow, in
    // the order they were first parked.
    QRegion paintedRegion() const;
    void paint(QPainter& painter) const;

private:
    void place(Parked& entry, double now) const;
    void stopTimer();

    HostClock clock_;
    QPointer<QWidget> host_;
    QPointer<QWidget> overlay_;
    std::vector<Parked> parked_;
    QTimer* timer_ = nullptr;
};

}  // namespace lumivane
