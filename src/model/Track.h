#pragma once

#include <optional>

#include "model/Enums.h"
#include "model/Uuid.h"

namespace lumivane {

// A video or audio track. Clips name it by id.
struct Track {
    Uuid id;
    TrackKind kind = TrackKind::video;
    bool hidden = false;               // clips left out of the picture
    bool muted = false;
    double gainDB = 0;
    bool solo = false;                 // when any audio track is solo, only solo tracks are heard
    bool locked = false;               // edits leave the track's clips alone
    std::optional<Uuid> duckUnder;     // lowered by duckDB where that track plays
    double duckDB = -12;

    // A new track of the kind, with a fresh id and the defaults above.
    static Track make(TrackKind kind) {
        Track t;
        t.id = Uuid::random();
        t.kind = kind;
        return t;
    }

    friend bool operator==(const Track&, const Track&) = default;
};

}  // namespace lumivane
