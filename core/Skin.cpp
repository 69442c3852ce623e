#include "core/Skin.h"

#include "core/Sprite.h"

#include <algorithm>

namespace qf {

const Skin::VisColors Skin::defaultVisColors{{
    {0, 0, 0},       {24, 33, 41},    {239, 49, 16},   {206, 41, 16},   {214, 90, 0},    {214, 102, 0},
    {214, 115, 0},   {198, 123, 8},   {222, 165, 24},  {214, 181, 33},  {189, 222, 41},  {148, 222, 33},
    {41, 206, 16},   {50, 190, 16},   {57, 181, 16},   {49, 156, 8},    {41, 148, 0},    {24, 132, 8},
    {255, 255, 255}, {214, 214, 222}, {181, 189, 189}, {160, 170, 175}, {148, 156, 165}, {150, 150, 150},
}};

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
    : Skin(std::move(name), filesOf(std::move(archive)), decoder)
{}

Skin::Files Skin::filesOf(SkinArchive::Bytes bytes)
{
    std::optional<SkinArchive> archive;
    try {
        archive.emplace(std::move(bytes));
    } catch (const SkinArchive::Failure& failure) {
        if (failure.kind() == SkinArchive::Failure::Kind::notAnArchive) {
            throw Failure(Failure::Kind::notAnArchive);
        }
        throw Failure(Failure::Kind::archive, failure.text());
    }
    Files files;
    for (const auto& entry : archive->entries()) {
        if (entry.isDirectory()) {
            continue;
        }
        auto fileName = entry.fileName();
        if (!wanted(fileName)) {
            continue;
        }
        try {
            files[std::move(fileName)] = archive->read(entry);
        } catch (const SkinArchive::Failure&) {
            // A damaged, encrypted or oversized entry is skipped; the rest of the skin may still do.
        }
    }
    return files;
}

Skin::Skin(std::string name, const Files& files, const SkinImageDecoder& decoder)
    : name_(std::move(name)), visColors_(defaultVisColors)
{
    for (const Sheet sheet : allSheets) {
        const std::string stem(rawValue(sheet));
        auto file = files.find(stem + ".bmp");
        if (file == files.end()) {
            file = files.find(stem + ".png");
        }
        if (file == files.end()) {
            continue;
        }
        auto image = decoder.decode(file->second);
        // The decoder is trusted no further than the sizes it promises.
        if (image && image->width > 0 && image->height > 0 && image->width <= SkinImageDecoder::maxSide &&
            image->height <= SkinImageDecoder::maxSide &&
            image->pixels.size() == static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height)) {
            sheets_.emplace(sheet, std::move(*image));
        }
    }
    if (!has(Sheet::main)) {
        throw Failure(files.contains("skin.xml") ? Failure::Kind::modernSkin : Failure::Kind::empty);
    }
    const auto textOf = [](const SkinArchive::Bytes& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    if (const auto colors = files.find("viscolor.txt"); colors != files.end()) {
        visColors_ = parseVisColors(textOf(colors->second));
    }
    if (const auto region = files.find("region.txt"); region != files.end()) {
        mask_ = parseRegion(textOf(region->second), "normal", windowWidth, windowHeight);
    }
}

std::optional<SkinImage> Skin::image(const Sprite& sprite) const
{
    auto sheet = sheets_.find(sprite.sheet);
    if (sheet == sheets_.end()) {
        switch (sprite.sheet) {
        case Sheet::numsEx:
            sheet = sheets_.find(Sheet::numbers);
            break;
        case Sheet::numbers:
            sheet = sheets_.find(Sheet::numsEx);
            break;
        case Sheet::balance:
            sheet = sheets_.find(Sheet::volume);
            break;
        default:
            break;
        }
        if (sheet == sheets_.end()) {
            return std::nullopt;
        }
    }
    const SkinImage& image = sheet->second;
    const auto clipped = sprite.clipped(image.width, image.height);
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
    for (std::size_t i = 0; i <= fileName.size(); ++i) {
        if (i == fileName.size() || fileName[i] == '.') {
            if (i > start) {
                pieces.push_back(fileName.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    if (pieces.size() != 2 || (pieces[1] != "bmp" && pieces[1] != "png")) {
        return false;
    }
    return std::ranges::any_of(allSheets, [&](Sheet sheet) { return rawValue(sheet) == pieces[0]; });
}

} // namespace qf
