#pragma once

#include <memory>
#include <utility>

namespace qf {

// A value held behind a shared pointer so that copies of a large state share it: copying is a
// pointer copy, an edit first copies the value unless this holder is its only owner, and
// equality compares the content (short-cut when both share one value).
template <class T> class Shared {
public:
    Shared() : value_(std::make_shared<T>()) {}
    Shared(T value) : value_(std::make_shared<T>(std::move(value))) {}

    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    // The value as it is now, for a reader on another thread: the next edit copies it first.
    std::shared_ptr<const T> shared() const { return value_; }

    // Only the owner's thread edits; other owners (a background save) only read, so a count of
    // one means nobody else can observe the change.
    T& edit()
    {
        if (value_.use_count() != 1) {
            value_ = std::make_shared<T>(*value_);
        }
        return *value_;
    }

    friend bool operator==(const Shared& a, const Shared& b) { return a.value_ == b.value_ || *a.value_ == *b.value_; }

private:
    std::shared_ptr<T> value_;
};

} // namespace qf
