/*
 * Looks for a graded picture in two places before doing any pixel work: during a pass, a map keyed
 * by picture and cube address, then the lasting cache keyed by picture and grade. When both miss,
 * the picture is run through the cube and stored in the lasting cache. The cube has to be fetched
 * before either lookup, because having no cube means the source is drawn as it is, and the cube's
 * address is part of the pass key.
 */
#include "timeline/GradedThumbnails.h"

#include <algorithm>
#include <functional>

#include "model/Hashing.h"
#include "platform/color/GradeCubeCache.h"
#include "render/LayerPainter.h"

namespace lumivane {

std::size_t GradedThumbnails::KeyHash::operator()(const Key& key) const {
    std::size_t seed = std::hash<qint64>{}(key.image);
    hashCombine(seed, hashValue(key.grade));
    return seed;
}

GradedThumbnails::GradedThumbnails(CubeSource cubes) : cubes_(std::move(cubes)) {
    if (!cubes_) cubes_ = [](const std::optional<ColorGrade>& grade) { return GradeCubeCache::shared().cubeData(grade); };
}

QImage GradedThumbnails::filter(const QImage& source, const GradeCube& cube) {
    if (source.isNull()) return {};
    // ARGB32 holds colour not multiplied by alpha, so the cube sees a translucent pixel's true
    // colour. The writes below go to this image's own pixels and leave the source alone.
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) return {};
    const CubeView view{cube.rgba.data(), GradeCube::size};
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            float rgb[3] = {static_cast<float>(qRed(p)) / 255.0f, static_cast<float>(qGreen(p)) / 255.0f,
                            static_cast<float>(qBlue(p)) / 255.0f};
            applyCube(view, rgb);
            // Clamping keeps a cube result outside 0…1 within a byte, and adding 0.5 rounds to
            // nearest: 0.5 becomes 128 and 1.0 stays 255.
            auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
            line[x] = qRgba(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), qAlpha(p));
        }
    }
    return out;
}

std::shared_ptr<const GradeCube> GradedThumbnails::cube(const ColorGrade& grade) {
    if (!inPass_) return cubes_(grade);
    // A pass shows a handful of grades: a short list beats hashing each grade for every picture.
    constexpr std::size_t kept = 16;
    for (const auto& [known, cube] : passCubes_)
        if (known == grade) return cube;
    std::shared_ptr<const GradeCube> made = cubes_(grade);
    // A null cube is remembered too, so a grade that changes nothing is also asked for once. Past
    // sixteen grades the cube is still returned, but asked for again at each picture.
    if (passCubes_.size() < kept) passCubes_.emplace_back(grade, made);
    return made;
}

QImage GradedThumbnails::image(const QImage& source, const std::optional<ColorGrade>& grade) {
    if (!grade) return source;
    const std::shared_ptr<const GradeCube> cube = this->cube(*grade);
    if (!cube) return source;
    // In a pass, a picture met again under the same cube (the filter depends on nothing else) is found
    // without hashing the grade.
    const PassKey passKey{source.cacheKey(), cube.get()};
    if (inPass_)
        if (auto found = passPictures_.find(passKey); found != passPictures_.end()) return found->second.graded;
    Key key{source.cacheKey(), *grade};
    QImage graded;
    if (auto found = entries_.find(key); found != entries_.end() && found->second.source.cacheKey() == key.image) {
        graded = found->second.graded;
    } else {
        graded = filter(source, *cube);
        ++filtered_;
        // Leaving here keeps a failed picture out of both maps, though filtered_ has already
        // counted the attempt.
        if (graded.isNull()) return source;
        if (entries_.size() > limit) entries_.clear();
        entries_[std::move(key)] = Entry{source, graded};
    }
    // Hits in the lasting cache are noted as well, so the grade is hashed at most once per picture
    // and cube in a pass.
    if (inPass_) passPictures_.emplace(passKey, PassEntry{source, graded, cube});
    return graded;
}

}  // namespace lumivane
