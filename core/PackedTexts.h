#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace qf {

namespace packedTexts {
// `size` bytes from the calling thread's record arena while one is installed, else from the heap;
// `inArena` tells which. None for no bytes. Throws std::length_error past 4 GiB.
char* allocate(std::size_t size, bool& inArena);
void release(char* data, bool inArena) noexcept;
} // namespace packedTexts

// A record's few texts kept one after another in one allocation instead of one each: taken from the
// calling thread's record arena while one is installed (a long list being read), else from the heap.
// A library's songs hold hundreds of thousands of texts, and each allocation of its own costs a heap
// call and, in a fresh process, a share of the pages it first touches.
template <std::size_t Count> class PackedTexts {
public:
    PackedTexts() = default;
    explicit PackedTexts(const std::array<std::string_view, Count>& texts) { assign(texts); }
    PackedTexts(const PackedTexts& other) { assign(other.all()); }
    PackedTexts(PackedTexts&& other) noexcept : data_(other.data_), ends_(other.ends_), inArena_(other.inArena_)
    {
        other.data_ = nullptr;
        other.ends_ = {};
    }
    PackedTexts& operator=(PackedTexts other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(ends_, other.ends_);
        std::swap(inArena_, other.inArena_);
        return *this;
    }
    ~PackedTexts() { packedTexts::release(data_, inArena_); }

    bool operator==(const PackedTexts& other) const { return all() == other.all(); }

    std::string_view operator[](std::size_t index) const
    {
        const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
        return {data_ + begin, ends_[index] - begin};
    }

private:
    char* data_ = nullptr;
    std::array<std::uint32_t, Count> ends_{};
    bool inArena_ = false;

    std::array<std::string_view, Count> all() const
    {
        std::array<std::string_view, Count> texts;
        for (std::size_t i = 0; i < Count; ++i) {
            texts[i] = (*this)[i];
        }
        return texts;
    }

    void assign(const std::array<std::string_view, Count>& texts)
    {
        std::size_t size = 0;
        for (const std::string_view text : texts) {
            size += text.size();
        }
        data_ = packedTexts::allocate(size, inArena_);
        std::size_t at = 0;
        for (std::size_t i = 0; i < Count; ++i) {
            texts[i].copy(data_ + at, texts[i].size());
            at += texts[i].size();
            ends_[i] = static_cast<std::uint32_t>(at);
        }
    }
};

} // namespace qf
