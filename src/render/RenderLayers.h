#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/PointeeIterator.h"
#include "render/RenderLayer.h"

namespace lumivane {

// The render layers of a timeline instruction in drawing order, read like a vector. They are held as
// runs of layers shared with whoever else holds them (a timeline build keeps each track's layers for the
// next build, which takes the unchanged ones over without copying them). Never changed once made; any
// thread may read it.
class RenderLayers {
public:
    // Layers [from, to) of a shared list.
    struct Run {
        std::shared_ptr<const std::vector<RenderLayer>> layers;
        std::size_t from = 0, to = 0;

        std::size_t size() const { return to - from; }
        const RenderLayer& operator[](std::size_t i) const { return (*layers)[from + i]; }
    };

    using const_iterator = PointeeIterator<std::vector<const RenderLayer*>::const_iterator, RenderLayer>;

    RenderLayers() = default;
    // One run of its own.
    RenderLayers(std::vector<RenderLayer> layers) {  // NOLINT(google-explicit-constructor): reads as the vector it was
        const std::size_t n = layers.size();
        add({std::make_shared<const std::vector<RenderLayer>>(std::move(layers)), 0, n});
    }
    RenderLayers(std::initializer_list<RenderLayer> layers) : RenderLayers(std::vector<RenderLayer>(layers)) {}
    explicit RenderLayers(const std::vector<Run>& runs) {
        std::size_t n = 0;
        for (const Run& run : runs) n += run.size();
        index_.reserve(n);
        runs_.reserve(runs.size());
        for (const Run& run : runs) add(run);
    }

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }
    const RenderLayer& operator[](std::size_t i) const { return *index_[i]; }
    const RenderLayer& front() const { return *index_.front(); }
    const RenderLayer& back() const { return *index_.back(); }
    const_iterator begin() const { return const_iterator(index_.begin()); }
    const_iterator end() const { return const_iterator(index_.end()); }

private:
    void add(const Run& run) {
        if (run.size() == 0) return;
        runs_.push_back(run);
        for (std::size_t i = run.from; i < run.to; ++i) index_.push_back(&(*run.layers)[i]);
    }

    std::vector<Run> runs_;                  // keeps the layers alive
    std::vector<const RenderLayer*> index_;  // every layer, in order
};

}  // namespace lumivane
