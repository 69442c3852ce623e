#pragma once

#include "core/SkinArchive.h"
#include "core/SkinImage.h"
#include "core/SkinImageDecoder.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

struct Sprite;

// A parsed classic (Winamp 2) skin: the main window's bitmap sheets, the visualizer colours and
// the optional window shape.
class Skin {
public:
    // The raw value of a sheet is the bitmap's file stem inside the archive.
    enum class Sheet {
        main,
        cbuttons,
        titlebar,
        shufrep,
        posbar,
        volume,
        balance,
        monoster,
        playpaus,
        numbers,
        numsEx,
        text
    };
    static constexpr std::array allSheets{Sheet::main,     Sheet::cbuttons, Sheet::titlebar, Sheet::shufrep,
                                          Sheet::posbar,   Sheet::volume,   Sheet::balance,  Sheet::monoster,
                                          Sheet::playpaus, Sheet::numbers,  Sheet::numsEx,   Sheet::text};
    static std::string_view rawValue(Sheet sheet);

    struct Color {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;

        bool operator==(const Color&) const = default;
    };
    using VisColors = std::array<Color, 24>;

    // The opaque part of the window as runs of pixels per scanline.
    struct Mask {
        struct Range {
            int start = 0;
            int end = 0;

            bool operator==(const Range&) const = default;
        };
        struct Point {
            int x = 0;
            int y = 0;
        };
        using Polygon = std::vector<Point>;

        int width = 0;
        int height = 0;
        std::vector<std::vector<Range>> rows;

        Mask() = default;
        // Scanline fill, even-odd within one polygon, union across polygons.
        Mask(int width, int height, const std::vector<Polygon>& polygons);

        bool contains(int x, int y) const;

        bool operator==(const Mask&) const = default;
    };

    class Failure : public std::exception {
    public:
        enum class Kind { archive, notAnArchive, modernSkin, empty };

        explicit Failure(Kind kind, std::string archiveText = {});

        Kind kind() const { return kind_; }
        // For `archive`, the archive failure's text, such as "truncated".
        const std::string& archiveText() const { return archiveText_; }
        const char* what() const noexcept override { return what_.c_str(); }

        bool operator==(const Failure& other) const
        {
            return kind_ == other.kind_ && archiveText_ == other.archiveText_;
        }

    private:
        Kind kind_;
        std::string archiveText_;
        std::string what_;
    };

    // Lower-case file name to the file's bytes.
    using Files = std::map<std::string, SkinArchive::Bytes>;

    static constexpr int windowWidth = 275;
    static constexpr int windowHeight = 116;
    // Real viscolor.txt, region.txt and skin.xml files are a few kilobytes. A larger one is left out
    // as an entry too large to read, so that a small archive cannot make parsing cost hundreds of
    // megabytes.
    static constexpr std::int64_t maxTextFileBytes = 256 * 1024;
    static const VisColors defaultVisColors;

    Skin(std::string name, SkinArchive::Bytes archive, const SkinImageDecoder& decoder);
    Skin(std::string name, const Files& files, const SkinImageDecoder& decoder);

    const std::string& name() const { return name_; }
    const std::map<Sheet, SkinImage>& sheets() const { return sheets_; }
    const VisColors& visColors() const { return visColors_; }
    const std::optional<Mask>& mask() const { return mask_; }

    bool has(Sheet sheet) const { return sheets_.contains(sheet); }
    // The sheet whose pixels a sprite of `sheet` is cut from when the skin lacks `sheet`.
    static std::optional<Sheet> standIn(Sheet sheet);
    // The sprite's pixels, clipped to its sheet; the digit sheets stand in for each other and the
    // volume sheet for a missing balance sheet.
    std::optional<SkinImage> image(const Sprite& sprite) const;

    static VisColors parseVisColors(std::string_view text);
    static std::optional<Mask> parseRegion(std::string_view text, std::string_view section, int width, int height);
    static bool wanted(std::string_view fileName);

private:
    // The bytes of a wanted file by its lower-case name; nothing when it is absent, cannot be read
    // or is larger than the given size.
    using FileReader = std::function<std::optional<SkinArchive::Bytes>(const std::string&, std::int64_t maxBytes)>;

    Skin(std::string name, const FileReader& read, const SkinImageDecoder& decoder);

    static FileReader readerOf(SkinArchive::Bytes archive);
    static FileReader readerOf(const Files& files);

    std::string name_;
    std::map<Sheet, SkinImage> sheets_;
    VisColors visColors_;
    std::optional<Mask> mask_;
};

} // namespace qf
