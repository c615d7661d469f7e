#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "model/PointeeIterator.h"

namespace lumivane {

// A list value whose copies share storage until one of them is written.
//
// Copying a SharedList copies one pointer. The elements are held each behind its own pointer and
// shared too, so writing one element of a copied list copies the pointer array and that element
// only; every other element stays shared with the original. Reading is through const references;
// writing goes through edit(), which clones whatever is shared first:
//
//     for (std::size_t i = 0; i < project.clips.size(); ++i)
//         if (project.clips[i].trackID == track) project.clips.edit(i).start += 1;
//
//     project.clips.editWhere([&](const Clip& c) { return c.trackID == track; },
//                             [](Clip& c) { c.start += 1; });
//
// Equality is element by element, but storage or elements that are shared compare equal at once
// without looking inside (so a shared element holding a NaN equals itself).
//
// Thread use: a list may be read on several threads at once; writing a list (or a copy of it)
// happens on one thread, as project values are only changed on the main thread.
template <class T>
class SharedList {
    using Element = std::shared_ptr<T>;
    using Storage = std::vector<Element>;

public:
    using value_type = T;

    using const_iterator = PointeeIterator<typename Storage::const_iterator, T>;

    SharedList() = default;
    SharedList(std::initializer_list<T> values) { assign(std::vector<T>(values)); }
    explicit SharedList(std::vector<T> values) { assign(std::move(values)); }

    std::size_t size() const { return storage_ ? storage_->size() : 0; }
    bool empty() const { return size() == 0; }

    const T& operator[](std::size_t i) const { return *(*storage_)[i]; }
    // Element i itself, shared: it stays as it is when the list is written later (an edit copies it first).
    std::shared_ptr<const T> shared(std::size_t i) const { return (*storage_)[i]; }
    const T& front() const { return *storage_->front(); }
    const T& back() const { return *storage_->back(); }
    const_iterator begin() const { return storage_ ? const_iterator(storage_->cbegin()) : const_iterator(); }
    const_iterator end() const { return storage_ ? const_iterator(storage_->cend()) : const_iterator(); }

    // The first element that satisfies pred, or null.
    template <class Pred>
    const T* find(Pred pred) const {
        for (const auto& e : items()) if (pred(*e)) return e.get();
        return nullptr;
    }
    template <class Pred>
    std::ptrdiff_t indexWhere(Pred pred) const {
        const auto& v = items();
        for (std::size_t i = 0; i < v.size(); ++i) if (pred(*v[i])) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }

    // A writable element i: the pointer array and that element are copied first when shared.
    T& edit(std::size_t i) {
        Storage& v = mutableItems();
        if (v[i].use_count() != 1) v[i] = std::make_shared<T>(*v[i]);
        return *v[i];
    }
    // The first element that satisfies pred, made writable; null when none does.
    template <class Pred>
    T* editFirst(Pred pred) {
        std::ptrdiff_t i = indexWhere(pred);
        return i < 0 ? nullptr : &edit(static_cast<std::size_t>(i));
    }
    // Applies fn to every element that satisfies pred; the others stay shared.
    template <class Pred, class Fn>
    void editWhere(Pred pred, Fn fn) {
        for (std::size_t i = 0; i < size(); ++i)
            if (pred((*this)[i])) fn(edit(i));
    }
    // Applies fn to every element (each is made writable).
    template <class Fn>
    void editEach(Fn fn) {
        for (std::size_t i = 0; i < size(); ++i) fn(edit(i));
    }

    void push_back(T value) { mutableItems().push_back(std::make_shared<T>(std::move(value))); }
    void insert(std::size_t at, T value) {
        Storage& v = mutableItems();
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), std::make_shared<T>(std::move(value)));
    }
    void erase(std::size_t at) {
        Storage& v = mutableItems();
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Removes every element that satisfies pred; returns how many went.
    template <class Pred>
    std::size_t removeIf(Pred pred) {
        if (indexWhere(pred) < 0) return 0;
        Storage& v = mutableItems();
        auto it = std::remove_if(v.begin(), v.end(), [&](const Element& e) { return pred(*e); });
        std::size_t removed = static_cast<std::size_t>(v.end() - it);
        v.erase(it, v.end());
        return removed;
    }
    void clear() { storage_.reset(); }
    void assign(std::vector<T> values) {
        auto v = std::make_shared<Storage>();
        v->reserve(values.size());
        for (auto& value : values) v->push_back(std::make_shared<T>(std::move(value)));
        storage_ = std::move(v);
    }
    // Reorders elements without copying any of them. Stable.
    template <class Less>
    void sort(Less less) {
        if (size() < 2) return;
        if (std::is_sorted(items().begin(), items().end(), [&](const Element& a, const Element& b) { return less(*a, *b); }))
            return;
        Storage& v = mutableItems();
        std::stable_sort(v.begin(), v.end(), [&](const Element& a, const Element& b) { return less(*a, *b); });
    }

    std::vector<T> values() const {
        std::vector<T> out;
        out.reserve(size());
        for (const auto& e : items()) out.push_back(*e);
        return out;
    }

    bool sharesStorageWith(const SharedList& other) const { return storage_ == other.storage_; }
    // Whether element i of both lists is one shared object.
    bool sharesElementWith(const SharedList& other, std::size_t i) const {
        return (*storage_)[i] == (*other.storage_)[i];
    }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        if (a.storage_ == b.storage_) return true;
        const Storage& x = a.items();
        const Storage& y = b.items();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i] != y[i] && !(*x[i] == *y[i])) return false;
        return true;
    }

private:
    const Storage& items() const {
        static const Storage none;
        return storage_ ? *storage_ : none;
    }
    Storage& mutableItems() {
        if (!storage_) storage_ = std::make_shared<Storage>();
        else if (storage_.use_count() != 1) storage_ = std::make_shared<Storage>(*storage_);
        return *storage_;
    }

    std::shared_ptr<Storage> storage_;
};

// One value shared between copies until one of them is written (used for the caption-fix map).
template <class T>
class Shared {
public:
    Shared() : value_(std::make_shared<T>()) {}
    Shared(T value) : value_(std::make_shared<T>(std::move(value))) {}

    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    T& edit() {
        if (value_.use_count() != 1) value_ = std::make_shared<T>(*value_);
        return *value_;
    }
    bool sharesStorageWith(const Shared& other) const { return value_ == other.value_; }

    friend bool operator==(const Shared& a, const Shared& b) { return a.value_ == b.value_ || *a.value_ == *b.value_; }

private:
    std::shared_ptr<T> value_;
};

}  // namespace lumivane
