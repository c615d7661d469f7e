// AgentPresence: the parked cursors of outside agents between their tool calls.
#include "assistant/show/AgentPresence.h"

#include <QHash>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "assistant/show/CursorArt.h"
#include "assistant/show/WindowOverlay.h"

namespace lumivane {

// Made on the first call and never deleted, so its destructor does not run at program exit, when
// the widgets may already be gone.
AgentPresence& AgentPresence::shared() {
    static AgentPresence* presence = new AgentPresence();
    return *presence;
}

AgentPresence::AgentPresence(HostClock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {}

AgentPresence::~AgentPresence() { delete overlay_.data(); }

void AgentPresence::attach(QWidget* host) {
    // Both are checked because a destroyed overlay has to be rebuilt even for the same host. A
    // null host changes nothing, not even what is parked.
    if (overlay_ && host_ == host) return;
    if (!host) return;
    // Points parked over another window mean nothing over this one.
    parked_.clear();
    delete overlay_.data();
    QPointer<AgentPresence> self(this);
    overlay_ = new WindowOverlay(host, [self](QPainter& painter) {
        if (self) self->paint(painter);
    });
    host_ = host;
}

AgentPresence::Parked AgentPresence::makeParked(const QString& name, const QColor& color, double scale) {
    Parked entry;
    entry.name = name;
    entry.color = color;
    entry.arrow = cursorArrowImage(color, scale);
    entry.tagWidth = cursorTagWidth(name);
    return entry;
}

const AgentPresence::Parked* AgentPresence::find(const QString& name) const {
    const auto it = std::find_if(parked_.begin(), parked_.end(), [&](const Parked& p) { return p.name == name; });
    return it == parked_.end() ? nullptr : &*it;
}

void AgentPresence::park(QWidget* host, const QString& name, const QColor& color, QPointF at) {
    attach(host);
    auto it = std::find_if(parked_.begin(), parked_.end(), [&](const Parked& p) { return p.name == name; });
    if (it == parked_.end()) {
        parked_.push_back(makeParked(name, color, host ? host->devicePixelRatioF() : 1.0));
        it = parked_.end() - 1;
    }
    // Both are set before tick(): a new entry starts with time 0 and could be dropped as expired,
    // and tick() may erase entries, after which the iterator must not be used. A reused entry
    // keeps the colour and arrow it was first given.
    it->at = at;
    it->since = clock_.now();
    tick();
    if (!timer_ && !parked_.empty()) {
        timer_ = new QTimer(this);
        timer_->setInterval(33);
        connect(timer_, &QTimer::timeout, this, &AgentPresence::tick);
        timer_->start();
    }
}

int AgentPresence::phase(const QString& name) {
    // The signed cast lets the remainder be negative: a hash read as -9 gives -2, one of 9 gives
    // 2.
    return static_cast<int>(static_cast<qint64>(qHash(name)) % 7);
}

void AgentPresence::place(Parked& entry, double now) const {
    const double age = now - entry.since;
    const double bob = 2 * std::sin(phase(entry.name) + 2.2 * now);
    // At an age of 12.25 s this gives (12.5 - 12.25) * 2 = 0.5; at 11 s it gives 3, clamped to 1.
    entry.opacity = std::clamp((lifetime - age) * 2, 0.0, 1.0);
    entry.position = QPointF(entry.at.x(), entry.at.y() + bob);
}

void AgentPresence::tick() {
    // The overlay goes with its host: whatever was parked over it goes too.
    if (!host_ || !overlay_) {
        parked_.clear();
        stopTimer();
        return;
    }
    if (overlay_->geometry() != host_->rect()) overlay_->setGeometry(host_->rect());
    // Taken before anything moves or is dropped, so that the old places are repainted as well and
    // leave no trail.
    const QRegion before = paintedRegion();
    const double now = clock_.now();
    std::erase_if(parked_, [&](const Parked& entry) { return now - entry.since > lifetime; });
    for (Parked& entry : parked_) place(entry, now);
    overlay_->update(before + paintedRegion());
    if (parked_.empty()) stopTimer();
}

std::optional<QPointF> AgentPresence::unpark(const QString& name) {
    const auto it = std::find_if(parked_.begin(), parked_.end(), [&](const Parked& p) { return p.name == name; });
    if (it == parked_.end()) return std::nullopt;
    // The point and the region are read before erase(), which invalidates the iterator. The timer
    // keeps running until the next tick, which stops it if nothing is left.
    const QPointF at = it->at;
    const QRegion gone = paintedRegion();
    parked_.erase(it);
    if (overlay_) overlay_->update(gone);
    return at;
}

void AgentPresence::stopTimer() {
    if (!timer_) return;
    timer_->stop();
    // tick() runs from this timer's own timeout signal, so the timer must not be deleted on the
    // spot. Nulling the pointer lets park() start a new one.
    timer_->deleteLater();
    timer_ = nullptr;
}

QRegion AgentPresence::paintedRegion() const {
    QRegion region;
    for (const Parked& entry : parked_) {
        region += cursorArrowBounds(entry.position).toAlignedRect();
        region += cursorTagRect(entry.position, entry.tagWidth).adjusted(-1, -1, 1, 1).toAlignedRect();
    }
    return region;
}

void AgentPresence::paint(QPainter& painter) const {
    for (const Parked& entry : parked_) {
        if (entry.opacity <= 0) continue;
        painter.save();
        painter.setOpacity(entry.opacity);
        paintCursorTag(painter, cursorTagRect(entry.position, entry.tagWidth), entry.color, entry.name);
        paintCursorArrow(painter, entry.position, 1, entry.arrow);
        painter.restore();
    }
}

}  // namespace lumivane
