#include "core/Skin.h"

#include "core/Sprite.h"

#include <algorithm>
#include <memory>

namespace qf {

// The 24 colours used whenever no viscolor.txt is read; parsing one replaces the whole array.
const Skin::VisColors Skin::defaultVisColors{{
    {0, 0, 0},       {24, 33, 41},    {239, 49, 16},   {206, 41, 16},   {214, 90, 0},    {214, 102, 0},
    {214, 115, 0},   {198, 123, 8},   {222, 165, 24},  {214, 181, 33},  {189, 222, 41},  {148, 222, 33},
    {41, 206, 16},   {50, 190, 16},   {57, 181, 16},   {49, 156, 8},    {41, 148, 0},    {24, 132, 8},
    {255, 255, 255}, {214, 214, 222}, {181, 189, 189}, {160, 170, 175}, {148, 156, 165}, {150, 150, 150},
}};

// Stems are matched exactly by wanted and read with .bmp or .png appended; numsEx reads as
// nums_ex.
std::string_view Skin::rawValue(Sheet sheet)
{
    switch (sheet) {
    case Sheet::main:
        return "main";
    case Sheet::cbuttons:
        return "cbuttons";
    case Sheet::titlebar:
        return "titlebar";
    case Sheet::shufrep:
        return "shufrep";
    case Sheet::posbar:
        return "posbar";
    case Sheet::volume:
        return "volume";
    case Sheet::balance:
        return "balance";
    case Sheet::monoster:
        return "monoster";
    case Sheet::playpaus:
        return "playpaus";
    case Sheet::numbers:
        return "numbers";
    case Sheet::numsEx:
        return "nums_ex";
    case Sheet::text:
        return "text";
    }
    return {};
}

Skin::Failure::Failure(Kind kind, std::string archiveText) : kind_(kind), archiveText_(std::move(archiveText))
{
    switch (kind) {
    case Kind::archive:
        // what_ is built once here, so what() can hand out a pointer that lives as long as the
        // failure.
        what_ = "archive(" + archiveText_ + ")";
        break;
    case Kind::notAnArchive:
        what_ = "notAnArchive";
        break;
    case Kind::modernSkin:
        what_ = "modernSkin";
        break;
    case Kind::empty:
        what_ = "empty";
        break;
    }
}

Skin::Skin(std::string name, SkinArchive::Bytes archive, const SkinImageDecoder& decoder)
    : Skin(std::move(name), readerOf(std::move(archive)), decoder)
{}

Skin::Skin(std::string name, const Files& files, const SkinImageDecoder& decoder)
    : Skin(std::move(name), readerOf(files), decoder)
{}

Skin::FileReader Skin::readerOf(SkinArchive::Bytes bytes)
{
    std::shared_ptr<SkinArchive> archive;
    try {
        archive = std::make_shared<SkinArchive>(std::move(bytes));
    } catch (const SkinArchive::Failure& failure) {
        // Only notAnArchive keeps its own kind; every other archive failure becomes archive with
        // its text.
        if (failure.kind() == SkinArchive::Failure::Kind::notAnArchive) {
            throw Failure(Failure::Kind::notAnArchive);
        }
        throw Failure(Failure::Kind::archive, failure.text());
    }
    // The wanted entries of each file name, in directory order.
    std::map<std::string, std::vector<std::size_t>> byName;
    // Indexes are pushed in directory order, so the last entry of a name is at the back of its
    // list.
    for (std::size_t index = 0; index < archive->entries().size(); ++index) {
        const auto& entry = archive->entries()[index];
        if (entry.isDirectory()) {
            continue;
        }
        auto fileName = entry.fileName();
        if (wanted(fileName)) {
            byName[std::move(fileName)].push_back(index);
        }
    }
    // The last entry of a name that reads is the file. Files are read only when asked for, one at a
    // time, so a skin holds no more than one inflated bitmap while it is built.
    return [archive, byName = std::move(byName)](const std::string& fileName,
                                                 std::int64_t maxBytes) -> std::optional<SkinArchive::Bytes> {
        const auto found = byName.find(fileName);
        if (found == byName.end()) {
            return std::nullopt;
        }
        // Walks that list backwards, so the last readable entry within the size cap wins.
        for (auto index = found->second.rbegin(); index != found->second.rend(); ++index) {
            const auto& entry = archive->entries()[*index];
            // With the 256 KiB text cap, a 300 KiB region.txt entry is skipped before any
            // inflating.
            if (entry.size > maxBytes) {
                continue;
            }
            try {
                return archive->read(entry);
            } catch (const SkinArchive::Failure&) {
                // A damaged, encrypted or oversized entry is skipped; an earlier one of its name may do.
            }
        }
        return std::nullopt;
    };
}

Skin::FileReader Skin::readerOf(const Files& files)
{
    // Holds the map by reference; the reader is used only inside the delegating constructor, while
    // the caller's map is alive.
    return [&files](const std::string& fileName, std::int64_t maxBytes) -> std::optional<SkinArchive::Bytes> {
        const auto found = files.find(fileName);
        if (found == files.end() || static_cast<std::int64_t>(found->second.size()) > maxBytes) {
            return std::nullopt;
        }
        return found->second;
    };
}

Skin::Skin(std::string name, const FileReader& read, const SkinImageDecoder& decoder)
    : name_(std::move(name)), visColors_(defaultVisColors)
{
    for (const Sheet sheet : allSheets) {
        const std::string stem(rawValue(sheet));
        // The .png is read only when no usable .bmp is found.
        auto bytes = read(stem + ".bmp", SkinArchive::maxEntrySize);
        if (!bytes) {
            bytes = read(stem + ".png", SkinArchive::maxEntrySize);
        }
        if (!bytes) {
            continue;
        }
        // keep is the most the decoder is asked to return: the extent Sprite gives for this sheet.
        const SkinImage::Size keep = Sprite::extent(sheet);
        auto image = decoder.decode(*bytes, keep);
        // The decoder is trusted no further than the sizes it promises.
        if (image && image->width > 0 && image->height > 0 && image->width <= keep.width &&
            image->height <= keep.height &&
            image->pixels.size() == static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height)) {
            // The pixel count must match the size, e.g. 40 pixels for a 10 × 4 image. An image
            // failing any check is dropped, like a missing file.
            sheets_.emplace(sheet, std::move(*image));
        }
    }
    if (!has(Sheet::main)) {
        // skin.xml is read with the text cap, so an oversized one counts as absent and the skin
        // reports empty.
        throw Failure(read("skin.xml", maxTextFileBytes) ? Failure::Kind::modernSkin : Failure::Kind::empty);
    }
    // Views the bytes as text without copying; each view is used only while its optional is alive.
    const auto textOf = [](const SkinArchive::Bytes& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    if (const auto colors = read("viscolor.txt", maxTextFileBytes)) {
        visColors_ = parseVisColors(textOf(*colors));
    }
    if (const auto region = read("region.txt", maxTextFileBytes)) {
        // Only the normal section is read, sized to the main window; when parseRegion returns
        // nothing, the skin has no mask.
        mask_ = parseRegion(textOf(*region), "normal", windowWidth, windowHeight);
    }
}

// The two digit sheets stand in for each other; balance falls back to volume, but not the reverse.
std::optional<Skin::Sheet> Skin::standIn(Sheet sheet)
{
    switch (sheet) {
    case Sheet::numsEx:
        return Sheet::numbers;
    case Sheet::numbers:
        return Sheet::numsEx;
    case Sheet::balance:
        return Sheet::volume;
    default:
        return std::nullopt;
    }
}

std::optional<SkinImage> Skin::image(const Sprite& sprite) const
{
    auto sheet = sheets_.find(sprite.sheet);
    if (sheet == sheets_.end()) {
        const auto standInSheet = standIn(sprite.sheet);
        if (!standInSheet) {
            return std::nullopt;
        }
        sheet = sheets_.find(*standInSheet);
        if (sheet == sheets_.end()) {
            return std::nullopt;
        }
    }
    const SkinImage& image = sheet->second;
    const auto clipped = sprite.clipped(image.width, image.height);
    // A sprite clipped to nothing, or starting at a negative position, yields no image.
    if (!clipped || clipped->x < 0 || clipped->y < 0) {
        return std::nullopt;
    }
    return image.cropped(clipped->x, clipped->y, clipped->width, clipped->height);
}

bool Skin::wanted(std::string_view fileName)
{
    if (fileName == "viscolor.txt" || fileName == "region.txt" || fileName == "skin.xml") {
        return true;
    }
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Splits at dots and drops empty pieces: "main.bmp" gives two pieces, "main.bmp.bak" gives
    // three, and ".main..bmp" also reduces to main and bmp.
    for (std::size_t i = 0; i <= fileName.size(); ++i) {
        if (i == fileName.size() || fileName[i] == '.') {
            if (i > start) {
                pieces.push_back(fileName.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    // The extension comparison is exact, so only lower-case bmp and png pass.
    if (pieces.size() != 2 || (pieces[1] != "bmp" && pieces[1] != "png")) {
        return false;
    }
    return std::ranges::any_of(allSheets, [&](Sheet sheet) { return rawValue(sheet) == pieces[0]; });
}

} // namespace qf
