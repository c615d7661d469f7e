#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/MediaAsset.h"
#include "model/SourceBounds.h"

namespace lumivane {

// What "look_at_media" shows an agent of a library item, as JPEG: a photo cut down to 768 pixels, or
// frames from across a video laid out in a grid (a contact sheet), each labelled with its time in the file.
//
// Thread contract: make() reads and decodes the file and blocks: any thread but the main one (the
// tools call it on a worker). The other members are pure and run anywhere.
struct ContactSheet {
    static constexpr int maxFrames = 12;
    static constexpr int frameLimit = 360;  // frames fit within this square
    static constexpr int photoLimit = 768;  // photos are cut down to this on their long side
    static constexpr int gap = 4;           // between cells; there is no outer margin

    struct Picture {
        QByteArray jpeg;
        std::vector<double> times;  // of the frames shown, seconds in the file, ascending; empty for a photo
    };
    struct Grid {
        int columns = 1;
        int rows = 1;
        friend bool operator==(const Grid&, const Grid&) = default;
    };
    using Frame = std::pair<double, QImage>;  // the time asked for and the picture found

    // The sheet of a video, or the thumbnail of a photo; none when no picture could be made (also for a
    // sound file, or a video without length). `frames` and `times` as "look_at_media" reads them.
    static std::optional<Picture> make(const MediaAsset& asset, int frames, const std::vector<double>& times);

    // The file's seconds to grab, in the order given: the given times (the first 12, each clamped into the
    // content's first second … the larger of that and its end − 0.05) when there are any, else the middles
    // of `frames` (clamped to 1 … 12) equal parts of the content.
    static std::vector<double> frameTimes(const SourceBounds& content, int frames, const std::vector<double>& times);
    // Columns: k up to 3, 4 for 4, 3 for 5 and 6, 4 from 7; as many rows as it takes.
    static Grid grid(std::size_t frames);
    // The frames (in time order, at least one) in cells the size of the first one, on dark grey, each
    // scaled to fit and centred, with its time written in the top left corner.
    static QImage draw(const std::vector<Frame>& frames);
    // The photo upright, at most 768 pixels on its long side; none when it can't be read.
    static std::optional<QImage> photo(const std::string& path);
    // JPEG at quality 80; empty when it can't be encoded.
    static QByteArray jpeg(const QImage& image);
};

}  // namespace lumivane
