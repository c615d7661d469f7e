#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>

namespace lumivane {

// A random-access iterator over a sequence of pointers (raw or smart) that reads as the values they
// point at: lists that keep their elements behind pointers, to share them, iterate as plain values.
template <class Base, class T>
class PointeeIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    PointeeIterator() = default;
    explicit PointeeIterator(Base at) : at_(at) {}

    reference operator*() const { return **at_; }
    pointer operator->() const { return std::to_address(*at_); }
    reference operator[](difference_type n) const { return *at_[n]; }
    PointeeIterator& operator++() { ++at_; return *this; }
    PointeeIterator operator++(int) { auto old = *this; ++at_; return old; }
    PointeeIterator& operator--() { --at_; return *this; }
    PointeeIterator operator--(int) { auto old = *this; --at_; return old; }
    PointeeIterator& operator+=(difference_type n) { at_ += n; return *this; }
    PointeeIterator& operator-=(difference_type n) { at_ -= n; return *this; }
    friend PointeeIterator operator+(PointeeIterator a, difference_type n) { return a += n; }
    friend PointeeIterator operator+(difference_type n, PointeeIterator a) { return a += n; }
    friend PointeeIterator operator-(PointeeIterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const PointeeIterator& a, const PointeeIterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const PointeeIterator& a, const PointeeIterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const PointeeIterator& a, const PointeeIterator& b) { return a.at_ <=> b.at_; }

private:
    Base at_{};
};

}  // namespace lumivane
