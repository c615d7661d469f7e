#pragma once

#include <QImage>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/ColorGrade.h"
#include "model/GradeCube.h"

namespace lumivane {

// The timeline's pictures with their clip's colour grade applied, each filtered once per (picture, grade)
// and kept: the canvas draws filmstrip frames and still tiles through it on every paint.
//
// An entry is keyed by the picture's identity (QImage::cacheKey, which copies of one picture share) and the
// grade's value, and holds the source picture too, so the identity cannot be reused while the entry
// lives. When an insertion finds more than 600 entries the whole cache is emptied first, so it never holds
// more than 601. A picture without a grade, or whose grade changes nothing, is drawn as it is and adds
// nothing; a picture that can't be filtered (null or unreadable) is drawn as it is and is not kept, so the
// next paint tries again.
//
// Thread contract: main thread only.
class GradedThumbnails {
public:
    static constexpr std::size_t limit = 600;

    // The grade's colour cube (none when the grade changes nothing); GradeCubeCache::shared() unless given.
    using CubeSource = std::function<std::shared_ptr<const GradeCube>(const std::optional<ColorGrade>&)>;

    explicit GradedThumbnails(CubeSource cubes = {});

    // The picture to draw for `source` under `grade`.
    QImage image(const QImage& source, const std::optional<ColorGrade>& grade);

    std::size_t size() const { return entries_.size(); }
    int filtered() const { return filtered_; }  // pictures filtered so far
    void clear() { entries_.clear(); }

    // The picture run through the cube (alpha kept); a null picture when it can't be read.
    static QImage filter(const QImage& source, const GradeCube& cube);

    // One paint pass: while it lasts each grade's cube is asked for once (a look's file is looked at once a
    // pass, not once a picture); when it ends they are forgotten, so the next pass sees a look file that
    // appeared, changed or went missing. Passes do not nest.
    class Pass {
    public:
        explicit Pass(GradedThumbnails& thumbnails) : thumbnails_(thumbnails) {
            thumbnails_.passCubes_.clear();
            thumbnails_.passPictures_.clear();
            thumbnails_.inPass_ = true;
        }
        ~Pass() {
            thumbnails_.inPass_ = false;
            thumbnails_.passCubes_.clear();
            thumbnails_.passPictures_.clear();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        GradedThumbnails& thumbnails_;
    };

private:
    std::shared_ptr<const GradeCube> cube(const ColorGrade& grade);

    struct Key {
        qint64 image = 0;
        ColorGrade grade;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        QImage source;
        QImage graded;
    };

    CubeSource cubes_;
    bool inPass_ = false;
    std::vector<std::pair<ColorGrade, std::shared_ptr<const GradeCube>>> passCubes_;  // this pass's, by grade
    struct PassKey {
        qint64 image = 0;
        const GradeCube* cube = nullptr;
        friend bool operator==(const PassKey&, const PassKey&) = default;
    };
    struct PassKeyHash {
        std::size_t operator()(const PassKey& key) const {
            return std::hash<qint64>{}(key.image) ^ (std::hash<const void*>{}(key.cube) * 0x9e3779b97f4a7c15ull);
        }
    };
    struct PassEntry {
        QImage source;  // as in entries_: its identity stays its own while the entry lives
        QImage graded;
        std::shared_ptr<const GradeCube> cube;  // so that its address names it while the entry lives
    };
    std::unordered_map<PassKey, PassEntry, PassKeyHash> passPictures_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    int filtered_ = 0;
};

}  // namespace lumivane
