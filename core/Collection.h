#pragma once

#include "core/ArtworkRef.h"
#include "core/ItemKind.h"
#include "core/ItemRef.h"
#include "core/KeyedValue.h"

#include <functional>
#include <optional>
#include <string>

namespace qf {

// An album, artist, playlist or station as shown in tiles and lists. Texts are kept in NFC.
class Collection {
public:
    Collection(ItemRef ref, ItemKind kind, std::string_view title, std::string_view subtitle,
               std::optional<ArtworkRef> artwork = std::nullopt, bool isEditable = false);

    const ItemRef& ref() const { return ref_; }
    const ItemRef& id() const { return ref_; }
    ItemKind kind() const { return kind_; }
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    const std::optional<ArtworkRef>& artwork() const { return artwork_; }
    // True only for library playlists the user may add tracks to.
    bool isEditable() const { return isEditable_; }

    void setTitle(std::string_view title);
    void setSubtitle(std::string_view subtitle);
    void setArtwork(std::optional<ArtworkRef> artwork) { artwork_ = std::move(artwork); }
    void setEditable(bool isEditable) { isEditable_ = isEditable; }

    // {"ref", "kind", "title", "subtitle", "artwork"?, "isEditable"}
    KeyedValue encode() const;
    // The same written through a KeyedValue::Builder or, writing a file, a BinaryPlist::Encoder.
    template <class Out> typename Out::Value encode(Out& out) const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node.
    template <class Value> static Collection decode(const Value& value);

    bool operator==(const Collection&) const = default;

private:
    ItemRef ref_;
    ItemKind kind_;
    std::string title_;
    std::string subtitle_;
    std::optional<ArtworkRef> artwork_;
    bool isEditable_;
};

} // namespace qf

template <> struct std::hash<qf::Collection> {
    std::size_t operator()(const qf::Collection& collection) const;
};
