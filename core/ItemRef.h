#pragma once

#include "core/CatalogID.h"
#include "core/KeyedValue.h"
#include "core/LibraryID.h"
#include "core/Url.h"

#include <functional>
#include <variant>

namespace qf {

// The identity of every media item: a catalog item, a library item, or a local audio file.
// A catalog ref and a library ref with the same raw text are different refs.
struct ItemRef {
    using Value = std::variant<CatalogID, LibraryID, Url>; // catalog, library, local

    Value value;

    ItemRef(CatalogID id) : value(std::move(id)) {}
    ItemRef(LibraryID id) : value(std::move(id)) {}
    ItemRef(Url fileUrl) : value(std::move(fileUrl)) {}

    static ItemRef catalog(std::string_view raw) { return ItemRef(CatalogID(raw)); }
    static ItemRef library(std::string_view raw) { return ItemRef(LibraryID(raw)); }
    static ItemRef local(Url fileUrl) { return ItemRef(std::move(fileUrl)); }

    bool isCatalog() const { return std::holds_alternative<CatalogID>(value); }
    bool isLibrary() const { return std::holds_alternative<LibraryID>(value); }
    bool isLocal() const { return std::holds_alternative<Url>(value); }

    const CatalogID* catalogID() const { return std::get_if<CatalogID>(&value); }
    const LibraryID* libraryID() const { return std::get_if<LibraryID>(&value); }
    const Url* localUrl() const { return std::get_if<Url>(&value); }

    // {"catalog"|"library"|"local": {"_0": payload}}
    KeyedValue encode() const;
    // The same written through a KeyedValue::Builder or, writing a file, a BinaryPlist::Encoder.
    template <class Out> typename Out::Value encode(Out& out) const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node.
    template <class Keyed> static ItemRef decode(const Keyed& keyed);

    bool operator==(const ItemRef&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::ItemRef> {
    std::size_t operator()(const qf::ItemRef& ref) const;
};
