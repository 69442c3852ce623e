/*
 * A Uuid is a 16-byte value that starts all zero. It orders and compares byte by byte through the
 * defaulted operator<=>, and it hashes its raw bytes as one string_view. random draws each byte
 * from the generator, then sets the version and variant bits.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace qf {

// A 128-bit universally unique identifier; fresh ones are random (version 4).
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    Uuid() = default;
    explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    template <class Generator> static Uuid random(Generator& generator)
    {
        std::uniform_int_distribution<unsigned> byte(0, 255);
        Bytes bytes;
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(byte(generator));
        }
        // The high nibble of byte 6 becomes 4, the version: 0xA7 turns into 0x47.
        bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
        // The top two bits of byte 8 become binary 10, the variant: 0xFF turns into 0xBF.
        bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
        return Uuid(bytes);
    }

    // Upper-case 8-4-4-4-12 form, e.g. "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    std::string toString() const;
    // Accepts either case; nothing for any other shape.
    static std::optional<Uuid> fromString(std::string_view text);

    const Bytes& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;

private:
    Bytes bytes_{};
};

} // namespace qf

template <> struct std::hash<qf::Uuid> {
    std::size_t operator()(const qf::Uuid& uuid) const noexcept
    {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(uuid.bytes().data()), uuid.bytes().size()));
    }
};
