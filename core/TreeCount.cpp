/*
 * Estimates how large a property-list tree will be by walking a KeyedValue recursively, counting
 * objects, references and the bytes of texts, keys and data. A deferred list is not walked in
 * full. Up to 16 of its first elements are counted in a nested TreeCount and the totals are scaled
 * up to the list's length.
 */
#include "core/TreeCount.h"

#include <algorithm>
#include <string>

namespace qf {

void TreeCount::add(const KeyedValue& value)
{
    ++objects;
    if (const auto* text = std::get_if<std::string>(&value.storage())) {
        payloadBytes += text->size();
    } else if (const auto* data = std::get_if<KeyedValue::Data>(&value.storage())) {
        payloadBytes += data->size();
    }
    // Deferred lists are checked before arrays, so a deferred list is never walked element by
    // element.
    if (const BinaryPlist::Deferred* list = BinaryPlist::Deferred::find(deferred, value)) {
        constexpr std::size_t sample = 16;
        TreeCount elements{deferred};
        const std::size_t sampled = std::min(sample, list->count);
        for (std::size_t i = 0; i < sampled; ++i) {
            elements.add(list->element(i));
        }
        refs += list->count;
        if (sampled > 0) {
            // Scaling example: 100 elements with 48 objects found in the 16 sampled gives 48 × 100
            // / 16 = 300. An empty list adds nothing beyond its own object.
            objects += elements.objects * list->count / sampled;
            refs += elements.refs * list->count / sampled;
            payloadBytes += elements.payloadBytes * list->count / sampled;
        }
    } else if (const auto* array = std::get_if<KeyedValue::Array>(&value.storage())) {
        refs += array->size();
        for (const KeyedValue& child : *array) {
            add(child);
        }
    } else if (const auto* dictionary = std::get_if<KeyedValue::Dictionary>(&value.storage())) {
        // Each member has a key reference and a value reference, and its key also counts as an
        // object.
        refs += dictionary->size() * 2;
        objects += dictionary->size();
        for (const auto& member : *dictionary) {
            payloadBytes += member.first.size();
            add(member.second);
        }
    }
}

} // namespace qf
