#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qf {

// The layout of a binary property list ("bplist00"), shared by its writer and its reader: the header,
// the object markers, the trailer, and the big-endian numbers every part of the file is made of.
struct BinaryPlistFormat {
    static constexpr std::string_view magic = "bplist00";
    static constexpr std::size_t headerSize = 8;
    static constexpr std::size_t trailerSize = 32;

    static constexpr std::uint8_t markerNull = 0x00;
    static constexpr std::uint8_t markerFalse = 0x08;
    static constexpr std::uint8_t markerTrue = 0x09;
    static constexpr std::uint8_t markerInt = 0x10;
    static constexpr std::uint8_t markerReal4 = 0x22;
    static constexpr std::uint8_t markerReal8 = 0x23;
    static constexpr std::uint8_t markerDate = 0x33;
    static constexpr std::uint8_t markerData = 0x40;
    static constexpr std::uint8_t markerAscii = 0x50;
    static constexpr std::uint8_t markerUtf16 = 0x60;
    static constexpr std::uint8_t markerArray = 0xA0;
    static constexpr std::uint8_t markerDict = 0xD0;

    // The size of an integer object: the format's integers are 1, 2, 4 or 8 bytes long.
    static int bytesFor(std::uint64_t value)
    {
        if (value <= 0xFF) {
            return 1;
        }
        if (value <= 0xFFFF) {
            return 2;
        }
        if (value <= 0xFFFFFFFF) {
            return 4;
        }
        return 8;
    }

    // The width of references and offsets, which the trailer gives and readers take at any size:
    // three bytes cover the objects and offsets of a library of up to about 16 MB, a sixth smaller
    // than four.
    static int widthFor(std::uint64_t value) { return value <= 0xFFFFFF && value > 0xFFFF ? 3 : bytesFor(value); }

    // Every number in the format is big-endian; the usual widths load in one step.
    static std::uint64_t readBigEndian(const std::uint8_t* at, std::size_t size)
    {
        switch (size) {
        case 1:
            return at[0];
        case 2:
            return load<std::uint16_t>(at);
        case 3:
            return std::uint64_t{load<std::uint16_t>(at)} << 8 | at[2];
        case 4:
            return load<std::uint32_t>(at);
        case 8:
            return load<std::uint64_t>(at);
        default: {
            std::uint64_t value = 0;
            for (std::size_t i = 0; i < size; ++i) {
                value = (value << 8) | at[i];
            }
            return value;
        }
        }
    }

    // The usual widths store in one step: every reference and offset of a large file goes through here.
    static void storeBigEndian(std::uint8_t* at, std::uint64_t value, std::size_t size)
    {
        switch (size) {
        case 1:
            *at = static_cast<std::uint8_t>(value);
            return;
        case 2:
            store<std::uint16_t>(at, value);
            return;
        case 3:
            store<std::uint16_t>(at, value >> 8);
            at[2] = static_cast<std::uint8_t>(value);
            return;
        case 4:
            store<std::uint32_t>(at, value);
            return;
        case 8:
            store<std::uint64_t>(at, value);
            return;
        default:
            for (std::size_t i = size; i-- > 0;) {
                at[i] = static_cast<std::uint8_t>(value);
                value >>= 8;
            }
        }
    }

private:
    // A word between this machine's byte order and big-endian, either way: the swap undoes itself.
    template <typename T> static T swapBigEndian(T word)
    {
        if constexpr (std::endian::native == std::endian::little) {
            if constexpr (sizeof word == 2) {
                return __builtin_bswap16(word);
            } else if constexpr (sizeof word == 4) {
                return __builtin_bswap32(word);
            } else {
                return __builtin_bswap64(word);
            }
        }
        return word;
    }

    template <typename T> static T load(const std::uint8_t* at)
    {
        T value;
        std::memcpy(&value, at, sizeof value);
        return swapBigEndian(value);
    }

    template <typename T> static void store(std::uint8_t* at, std::uint64_t value)
    {
        const T word = swapBigEndian(static_cast<T>(value));
        std::memcpy(at, &word, sizeof word);
    }
};

} // namespace qf
