#include "core/BinaryPlist.h"

#include "core/DecodingError.h"
#include "core/Unicode.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <utility>

namespace qf {
namespace {

constexpr std::string_view magic = "bplist00";
constexpr std::size_t headerSize = 8;
constexpr std::size_t trailerSize = 32;

constexpr std::uint8_t markerNull = 0x00;
constexpr std::uint8_t markerFalse = 0x08;
constexpr std::uint8_t markerTrue = 0x09;
constexpr std::uint8_t markerInt = 0x10;
constexpr std::uint8_t markerReal8 = 0x23;
constexpr std::uint8_t markerDate = 0x33;
constexpr std::uint8_t markerData = 0x40;
constexpr std::uint8_t markerAscii = 0x50;
constexpr std::uint8_t markerUtf16 = 0x60;
constexpr std::uint8_t markerArray = 0xA0;
constexpr std::uint8_t markerDict = 0xD0;

// The size of an integer object: the format's integers are 1, 2, 4 or 8 bytes long.
int bytesFor(std::uint64_t value)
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

// The width of references and offsets, which the trailer gives and readers take at any size: three
// bytes cover the objects and offsets of a library of up to about 16 MB, a sixth smaller than four.
int widthFor(std::uint64_t value)
{
    return value <= 0xFFFFFF && value > 0xFFFF ? 3 : bytesFor(value);
}

// A word between this machine's byte order and big-endian, either way: the swap undoes itself.
template <typename T> T swapBigEndian(T word)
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

template <typename T> T loadBigEndian(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return swapBigEndian(value);
}

// Every number in the format is big-endian; the usual widths load in one step.
std::uint64_t readBigEndian(const std::uint8_t* at, std::size_t size)
{
    switch (size) {
    case 1:
        return at[0];
    case 2:
        return loadBigEndian<std::uint16_t>(at);
    case 3:
        return std::uint64_t{loadBigEndian<std::uint16_t>(at)} << 8 | at[2];
    case 4:
        return loadBigEndian<std::uint32_t>(at);
    case 8:
        return loadBigEndian<std::uint64_t>(at);
    default: {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value = (value << 8) | at[i];
        }
        return value;
    }
    }
}

void appendUnit(std::vector<std::uint8_t>& out, char32_t unit)
{
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
    out.push_back(static_cast<std::uint8_t>(unit));
}

// A text as big-endian UTF-16 units in `out`, replacing what it held. Strict UTF-8 decoding:
// overlong forms, surrogates and code points past U+10FFFF are refused.
void appendUtf16(std::vector<std::uint8_t>& out, std::string_view text)
{
    out.clear();
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t code = 0;
        std::size_t length = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            length = 2;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            length = 3;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            length = 4;
            minimum = 0x10000;
        } else {
            throw BinaryPlist::Error("A text is not valid UTF-8.");
        }
        if (length > text.size() - i) {
            throw BinaryPlist::Error("A text is not valid UTF-8.");
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                throw BinaryPlist::Error("A text is not valid UTF-8.");
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            throw BinaryPlist::Error("A text is not valid UTF-8.");
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            appendUnit(out, 0xD800 + (code >> 10));
            appendUnit(out, 0xDC00 + (code & 0x3FF));
        } else {
            appendUnit(out, code);
        }
        i += length;
    }
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
}

// How many threads share a long list being written: below a thousand records the threads would cost
// more than they save. A writer's range needs buffers and tables of its own that are thrown away once
// it is placed, so past four writers that fresh memory costs more than a share of the work saves, the
// more so on a busy machine.
constexpr std::size_t maxWriteParts = 4;
// How many ranges of at least a thousand records a long list being read falls into, whatever the
// threads that share them: ranges of a few thousand records let threads that join a decode under
// way take a share of it.
constexpr std::size_t maxReadRanges = 32;

std::size_t partsFor(std::size_t count, std::size_t maxParts)
{
    constexpr std::size_t perPart = 1024;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({count / perPart, cores, maxParts}));
}

// A written range is held whole until it has its place in the output, so a long list is cut into
// ranges of at most this many records whatever the number of threads: a 100,000-song library's
// ranges then take a few MiB each instead of a quarter of the file.
constexpr std::size_t maxWriteRangeRecords = 8192;

std::size_t writeRangesFor(std::size_t count)
{
    return std::max(partsFor(count, maxWriteParts), (count + maxWriteRangeRecords - 1) / maxWriteRangeRecords);
}

// Runs work(part) for every part on `threads` threads (every part its own when none are given), the
// calling thread among them, and rethrows the error of the first failing part.
void runInParts(std::size_t parts, const std::function<void(std::size_t)>& work, std::size_t threads = 0)
{
    threads = threads == 0 ? parts : std::min(threads, parts);
    std::vector<std::exception_ptr> errors(parts);
    const auto run = [&](std::size_t thread) {
        for (std::size_t part = thread; part < parts; part += threads) {
            try {
                work(part);
            } catch (...) {
                errors[part] = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> started;
        for (std::size_t thread = 1; thread < threads; ++thread) {
            try {
                started.emplace_back(run, thread);
            } catch (const std::system_error&) {
                run(thread); // without a thread to spare, its parts are done here
            }
        }
        run(0);
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

template <typename T> void storeBigEndianAs(std::uint8_t* at, std::uint64_t value)
{
    const T word = swapBigEndian(static_cast<T>(value));
    std::memcpy(at, &word, sizeof word);
}

// The usual widths store in one step: every reference and offset of a large file goes through here.
void storeBigEndian(std::uint8_t* at, std::uint64_t value, std::size_t size)
{
    switch (size) {
    case 1:
        *at = static_cast<std::uint8_t>(value);
        return;
    case 2:
        storeBigEndianAs<std::uint16_t>(at, value);
        return;
    case 3:
        storeBigEndianAs<std::uint16_t>(at, value >> 8);
        at[2] = static_cast<std::uint8_t>(value);
        return;
    case 4:
        storeBigEndianAs<std::uint32_t>(at, value);
        return;
    case 8:
        storeBigEndianAs<std::uint64_t>(at, value);
        return;
    default:
        for (std::size_t i = size; i-- > 0;) {
            at[i] = static_cast<std::uint8_t>(value);
            value >>= 8;
        }
    }
}

// Maps the pages of a fresh table in one call: faulting pages in one at a time costs far more than
// filling them.
void populate(void* data, std::size_t size)
{
    constexpr std::uintptr_t page = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size + page - 1) & ~(page - 1);
    if (size > 0) {
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    }
}

// Memory of its own for a large buffer, sized from an estimate and mapped in as it is filled, a
// quarter MiB at a time in one call: a large library's output spans thousands of pages, each faulted
// in alone at a cost far above filling it. Huge pages would save those calls too, but each buffer
// would then hold up to 2 MiB more than it was given, and a snapshot write keeps several at once
// beside the whole library. It is unmapped when done, so nothing else in the process is touched.
class PageBuffer {
public:
    PageBuffer() = default;
    explicit PageBuffer(std::size_t size) : capacity_((size + page - 1) / page * page)
    {
        mapping = ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) {
            mapping = nullptr;
            throw std::bad_alloc();
        }
        data_ = static_cast<std::uint8_t*>(mapping);
    }
    PageBuffer(PageBuffer&& other) noexcept { swap(other); }
    PageBuffer& operator=(PageBuffer&& other) noexcept
    {
        swap(other);
        return *this;
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer()
    {
        if (mapping) {
            ::munmap(mapping, capacity_);
        }
    }

    std::uint8_t* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }

    // Maps in at least the first `end` bytes; returns how many are mapped in.
    std::size_t populate(std::size_t end)
    {
        constexpr std::size_t step = std::size_t{256} << 10;
        if (end > populated_ || populated_ == 0) {
            const std::size_t to = std::min(capacity_, (std::max(end, populated_ + step) + page - 1) / page * page);
            // Without this call on an older kernel the pages fault in one by one as before.
            ::madvise(data_ + populated_, to - populated_, MADV_POPULATE_WRITE);
            populated_ = to;
        }
        return populated_;
    }

private:
    static constexpr std::size_t page = 4096;

    void* mapping = nullptr;
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t populated_ = 0;

    void swap(PageBuffer& other) noexcept
    {
        std::swap(mapping, other.mapping);
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
        std::swap(populated_, other.populated_);
    }
};

// Where recently written scalars lie, so that an equal value written later refers to the earlier
// object. It is bounded on purpose: the titles, identifiers and dates of a large library are nearly
// all distinct, and a table of every one of them outgrows the processor's caches and costs a miss
// per value. What repeats across records (keys, artists, albums, durations) stays in it; a value
// pushed out only costs the bytes of a second copy, which the format allows.
class RecentValues {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFF;
    struct Entry {
        std::uint64_t hash = 0;
        std::uint64_t content = 0; // a text's position in the output, or a number's or short text's bits
        std::uint64_t tail = 0;    // the rest of a short text's bits
        std::uint32_t object = none;
        std::uint32_t size = 0; // of a text's payload
        std::uint8_t kind = 0;
        bool reused = false;
    };

    // Room for about `values` values, at most the bound. Its pages are mapped in one call: first
    // touching them one by one costs several times more than filling them. Small pages, not huge
    // ones: the largest table is a third of a huge page, and the rest of one would be held for nothing.
    void reset(std::size_t values)
    {
        constexpr std::size_t maxSets = std::size_t{1} << 13;
        const std::size_t sets = std::min(maxSets, std::bit_ceil(std::max<std::size_t>(values, 16)));
        const std::size_t size = sets * ways;
        mask = sets - 1;
        if (entries.size() == size && size > 0) {
            std::fill(entries.begin(), entries.end(), Entry{});
            return;
        }
        entries = std::vector<Entry>();
        entries.reserve(size);
        populate(entries.data(), entries.capacity() * sizeof(Entry));
        entries.resize(size);
    }

    // The object of an equal remembered value, if any.
    template <typename Equal> std::optional<std::uint32_t> find(std::uint64_t hash, Equal isEqual)
    {
        Entry* set = &entries[(hash & mask) * ways];
        for (std::size_t way = 0; way < ways; ++way) {
            Entry& entry = set[way];
            if (entry.object != none && entry.hash == hash && isEqual(entry)) {
                entry.reused = true;
                return entry.object;
            }
        }
        return std::nullopt;
    }

    // Takes a free place, else one whose value was never met again, else the first; so a value that
    // keeps coming back is not pushed out by a run of distinct ones.
    void add(const Entry& added)
    {
        Entry* set = &entries[(added.hash & mask) * ways];
        Entry* place = nullptr;
        for (std::size_t way = 0; way < ways && !place; ++way) {
            if (set[way].object == none) {
                place = &set[way];
            }
        }
        for (std::size_t way = 0; way < ways && !place; ++way) {
            if (!set[way].reused) {
                place = &set[way];
            }
        }
        if (!place) {
            for (std::size_t way = 0; way < ways; ++way) {
                set[way].reused = false;
            }
            place = &set[0];
        }
        *place = added;
    }

private:
    static constexpr std::size_t ways = 2;
    std::vector<Entry> entries;
    std::size_t mask = 0;
};

// The number of objects and references a tree will need, so that their lists are allocated once. A
// deferred list is counted from its first elements.
struct TreeCount {
    std::span<const BinaryPlist::Deferred> deferred;
    std::size_t objects = 0;
    std::size_t refs = 0;
    std::size_t payloadBytes = 0; // of texts, keys and data

    void add(const KeyedValue& value)
    {
        ++objects;
        if (const auto* text = std::get_if<std::string>(&value.storage())) {
            payloadBytes += text->size();
        } else if (const auto* data = std::get_if<KeyedValue::Data>(&value.storage())) {
            payloadBytes += data->size();
        }
        if (const BinaryPlist::Deferred* list = BinaryPlist::Deferred::find(deferred, value)) {
            constexpr std::size_t sample = 16;
            TreeCount elements{deferred};
            const std::size_t sampled = std::min(sample, list->count);
            for (std::size_t i = 0; i < sampled; ++i) {
                elements.add(list->element(i));
            }
            refs += list->count;
            if (sampled > 0) {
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
            refs += dictionary->size() * 2;
            objects += dictionary->size();
            for (const auto& member : *dictionary) {
                payloadBytes += member.first.size();
                add(member.second);
            }
        }
    }
};

// Appends to a byte buffer through a pointer. Its capacity is reserved once from an estimate and
// only grows when the estimate falls short. A large buffer lives in memory of its own; a small one in
// a vector, which is handed over whole when the bytes are taken.
class ByteSink {
public:
    explicit ByteSink(std::size_t capacity) { reserve(capacity); }

    std::size_t size() const { return used; }
    const std::uint8_t* data() const { return base; }

    // Empties the sink for `wanted` bytes more, keeping the memory it has when that is enough:
    // memory already mapped in costs nothing to fill again.
    void reuse(std::size_t wanted)
    {
        if (wanted > capacity) {
            *this = ByteSink(wanted);
            return;
        }
        used = 0;
        if (!pages.data()) {
            bytes.clear();
            ready = 0;
        }
    }
    std::uint8_t* data() { return base; }

    std::uint8_t* grow(std::size_t size)
    {
        if (size > ready - used) {
            makeReady(size);
        }
        std::uint8_t* at = base + used;
        used += size;
        return at;
    }

    void byte(std::uint8_t value) { *grow(1) = value; }

    void bigEndian(std::uint64_t value, int size)
    {
        storeBigEndian(grow(static_cast<std::size_t>(size)), value, static_cast<std::size_t>(size));
    }

    // Overwrites bytes already appended.
    void bigEndianAt(std::size_t position, std::uint64_t value, int size)
    {
        storeBigEndian(base + position, value, static_cast<std::size_t>(size));
    }

    void raw(const void* data, std::size_t size)
    {
        if (size > 0) {
            std::memcpy(grow(size), data, size);
        }
    }

    std::vector<std::uint8_t> take()
    {
        if (pages.data()) {
            return std::vector<std::uint8_t>(base, base + used);
        }
        bytes.resize(used);
        return std::move(bytes);
    }

private:
    static constexpr std::size_t large = std::size_t{1} << 20;

    std::vector<std::uint8_t> bytes;
    PageBuffer pages;
    std::uint8_t* base = nullptr;
    std::size_t capacity = 0;
    std::size_t ready = 0; // bytes that may be written: a vector's are cleared first
    std::size_t used = 0;

    void reserve(std::size_t wanted)
    {
        if (wanted >= large) {
            PageBuffer memory(wanted);
            if (used > 0) {
                memory.populate(used);
                std::memcpy(memory.data(), base, used);
            }
            pages = std::move(memory);
            bytes = {};
            base = pages.data();
            capacity = pages.capacity();
            ready = pages.populate(used);
            return;
        }
        bytes.reserve(wanted);
        base = bytes.data();
        capacity = bytes.capacity();
        ready = bytes.size();
    }

    void makeReady(std::size_t size)
    {
        if (size > capacity - used) {
            reserve(std::max(capacity * 2, used + size));
        }
        if (pages.data()) {
            ready = pages.populate(used + size);
            return;
        }
        // In steps, so that only about as much as is written gets cleared first.
        constexpr std::size_t step = std::size_t{1} << 16;
        bytes.resize(std::min(capacity, used + std::max(size, step)));
        base = bytes.data();
        ready = bytes.size();
    }
};

// The byte offsets of the objects written, in the order they are numbered. They take four bytes
// each while every offset fits in four, as in any file under 4 GiB, and eight from the first that
// does not: a large library has over a million objects, and this list is held until the end.
class OffsetList {
public:
    explicit OffsetList(std::size_t capacity = 0) : entries(capacity * narrow) {}

    // Where `count` offsets go, each set once, from any thread.
    class Slots {
    public:
        void set(std::size_t index, std::uint64_t offset) const { store(at + index * width, offset, width); }

    private:
        friend class OffsetList;
        Slots(std::uint8_t* at, std::size_t width) : at(at), width(width) {}

        std::uint8_t* at;
        std::size_t width;
    };

    std::size_t size() const { return entries.size() / width; }
    // Empties the list, keeping its memory when it has room for `capacity` offsets.
    void reuse(std::size_t capacity)
    {
        entries.reuse(capacity * narrow);
        width = narrow;
    }
    std::uint64_t operator[](std::size_t index) const
    {
        if (width == narrow) {
            std::uint32_t offset;
            std::memcpy(&offset, entries.data() + index * narrow, narrow);
            return offset;
        }
        std::uint64_t offset;
        std::memcpy(&offset, entries.data() + index * wide, wide);
        return offset;
    }
    void push(std::uint64_t offset)
    {
        makeRoomFor(offset);
        store(entries.grow(width), offset, width);
    }
    // Room for `count` more offsets, none of them above `largest`.
    Slots extend(std::size_t count, std::uint64_t largest)
    {
        makeRoomFor(largest);
        return Slots(entries.grow(count * width), width);
    }

private:
    static constexpr std::size_t narrow = sizeof(std::uint32_t);
    static constexpr std::size_t wide = sizeof(std::uint64_t);

    ByteSink entries;
    std::size_t width = narrow;

    static void store(std::uint8_t* at, std::uint64_t offset, std::size_t width)
    {
        if (width == narrow) {
            const auto small = static_cast<std::uint32_t>(offset);
            std::memcpy(at, &small, narrow);
        } else {
            std::memcpy(at, &offset, wide);
        }
    }

    void makeRoomFor(std::uint64_t offset)
    {
        if (width == wide || offset <= std::numeric_limits<std::uint32_t>::max()) {
            return;
        }
        ByteSink widened(entries.size() / narrow * wide * 2);
        for (std::size_t index = 0; index < size(); ++index) {
            store(widened.grow(wide), (*this)[index], wide);
        }
        entries = std::move(widened);
        width = wide;
    }
};

} // namespace

// Writes objects in the order they are numbered, each as it is first met, and fills a container's
// references in once its members are written; equal scalars met close enough together are written
// once and shared.
class BinaryPlist::Writer {
public:
    Writer(const KeyedValue& root, std::span<const BinaryPlist::Deferred> deferred)
        : root(&root), deferred(deferred), count{deferred}
    {
        count.add(root);
        if (count.objects >= std::numeric_limits<std::uint32_t>::max()) {
            throw BinaryPlist::Error("The property list is too large.");
        }
    }

    // A writer of one range of a long list, for a thread of its own: its objects are numbered from 0
    // and placed from byte 0 until the lending writer renumbers them for their place in the whole.
    Writer(std::span<const BinaryPlist::Deferred> deferred, int refSize, const TreeCount& share)
        : root(nullptr), deferred(deferred), count(share)
    {
        prepare(refSize, true);
    }

    // References are as wide as the number of distinct objects needs. That number is known only
    // once the tree is written, so the width is first taken from the count before sharing, and the
    // write is repeated in the rare case that sharing brings the number under a smaller width.
    void serialize()
    {
        write(widthFor(count.objects));
        if (widthFor(offsets.size()) != refSize) {
            write(widthFor(offsets.size()));
        }
    }

    // The bytes in order: this writer's own, with the ranges written on other threads in between.
    std::vector<std::span<const std::uint8_t>> pieces() const
    {
        std::vector<std::span<const std::uint8_t>> list;
        std::size_t from = 0;
        for (const Insertion& insertion : insertions) {
            list.emplace_back(out.data() + from, insertion.at - from);
            for (const auto& part : insertion.parts) {
                list.emplace_back(part->out.data(), part->out.size());
            }
            from = insertion.at;
        }
        list.emplace_back(out.data() + from, out.size() - from);
        return list;
    }

    // Writes through `place` from here on; see BinaryPlist::writeTo.
    void placeThrough(const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>& place)
    {
        placer = &place;
    }

    // Places this writer's own bytes around the ranges placed already; returns the size of the whole.
    std::uint64_t placeOwnBytes() const
    {
        std::uint64_t at = 0;
        std::size_t from = 0;
        for (const Insertion& insertion : insertions) {
            (*placer)(at, std::span<const std::uint8_t>(out.data() + from, insertion.at - from));
            at += insertion.at - from + insertion.bytes;
            from = insertion.at;
        }
        (*placer)(at, std::span<const std::uint8_t>(out.data() + from, out.size() - from));
        return at + out.size() - from;
    }

    std::vector<std::uint8_t> take()
    {
        if (insertions.empty()) {
            return out.take();
        }
        std::size_t size = 0;
        for (const auto& piece : pieces()) {
            size += piece.size();
        }
        std::vector<std::uint8_t> bytes;
        bytes.reserve(size);
        for (const auto& piece : pieces()) {
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        }
        return bytes;
    }

private:
    friend class Encoder;

    enum Kind : std::uint8_t { shortAscii, ascii, utf16, integer, real, date };

    const KeyedValue* root;
    std::span<const BinaryPlist::Deferred> deferred;
    TreeCount count;
    int refSize = 0;
    ByteSink out{0};
    OffsetList offsets;
    RecentValues texts;
    RecentValues numbers;
    std::vector<std::uint8_t> units; // a text in UTF-16, before it is written
    std::optional<std::uint32_t> nullObject, falseObject, trueObject;
    // Ranges of a long list written on other threads, kept where they were written: they go between
    // this writer's own bytes at `at`. Ranges placed already are only counted.
    struct Insertion {
        std::size_t at;
        std::vector<std::unique_ptr<Writer>> parts;
        std::size_t bytes;
    };
    const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>* placer = nullptr;
    std::vector<Insertion> insertions;
    std::size_t insertedBytes = 0;

    void write(int width)
    {
        prepare(width);
        out.raw(magic.data(), magic.size());
        flatten(*root, 0);
        const std::uint64_t tableOffset = insertedBytes + out.size();
        const auto offsetSize = static_cast<std::size_t>(widthFor(offsets[offsets.size() - 1]));
        if (placer) {
            placeTable(tableOffset, offsetSize);
        } else {
            std::uint8_t* table = out.grow(offsets.size() * offsetSize);
            for (std::size_t object = 0; object < offsets.size(); ++object) {
                storeBigEndian(table + object * offsetSize, offsets[object], offsetSize);
            }
        }
        out.bigEndian(0, 6);
        out.byte(static_cast<std::uint8_t>(offsetSize));
        out.byte(static_cast<std::uint8_t>(refSize));
        out.bigEndian(offsets.size(), 8);
        out.bigEndian(0, 8);
        out.bigEndian(tableOffset, 8);
    }

    // The offset table goes out in pieces as it is made, after this writer's own bytes: a large
    // library's table is megabytes that need not be held.
    void placeTable(std::uint64_t tableOffset, std::size_t offsetSize)
    {
        constexpr std::size_t pieceBytes = std::size_t{64} << 10;
        const std::size_t perPiece = pieceBytes / offsetSize;
        std::vector<std::uint8_t> piece(perPiece * offsetSize);
        for (std::size_t first = 0; first < offsets.size(); first += perPiece) {
            const std::size_t count = std::min(perPiece, offsets.size() - first);
            for (std::size_t i = 0; i < count; ++i) {
                storeBigEndian(piece.data() + i * offsetSize, offsets[first + i], offsetSize);
            }
            (*placer)(tableOffset + first * offsetSize,
                      std::span<const std::uint8_t>(piece.data(), count * offsetSize));
        }
        const std::size_t tableBytes = offsets.size() * offsetSize;
        insertedBytes += tableBytes;
        insertions.push_back({out.size(), {}, tableBytes});
    }

    void prepare(int width, bool part = false)
    {
        refSize = width;
        // Each object's header, number and offset fit in 18 bytes; a text takes at most two bytes
        // of UTF-16 for each byte of UTF-8.
        out.reuse(headerSize + count.objects * 18 + count.refs * static_cast<std::size_t>(refSize) +
                  count.payloadBytes * 2 + trailerSize);
        offsets.reuse(count.objects);
        // A range's tables are kept small: what repeats within a range is mostly its keys.
        const std::size_t remembered = part ? 2048 : count.objects;
        texts.reset(remembered);
        numbers.reset(remembered);
        nullObject.reset();
        falseObject.reset();
        trueObject.reset();
        insertions.clear();
        insertedBytes = 0;
    }

    // A long deferred list is written in ranges shared out between several threads, each range by a
    // writer of its own; equal values in different ranges are then not shared. The ranges stay in
    // their writers' memory and are renumbered in place, in the order a single writer gives their
    // objects.
    void writeInParts(const BinaryPlist::Deferred& list, std::size_t slots, std::size_t parts, int depth)
    {
        TreeCount share = count;
        share.objects = count.objects / parts + 1;
        share.refs = count.refs / parts + 1;
        share.payloadBytes = count.payloadBytes / parts + 1;
        if (placer) {
            writeAndPlaceParts(list, slots, parts, depth, share);
            return;
        }
        // Each range's writer is made on the thread that writes it: setting up its fresh buffers and
        // tables takes a fraction of a millisecond, which the calling thread would spend once per range.
        std::vector<std::unique_ptr<Writer>> writers(parts);
        std::vector<std::vector<std::uint32_t>> roots(parts);
        const std::size_t threads = partsFor(list.count, maxWriteParts);
        runInParts(
            parts,
            [&](std::size_t part) {
                writers[part] = std::make_unique<Writer>(deferred, refSize, share);
                Writer& writer = *writers[part];
                const std::size_t first = list.count * part / parts;
                const std::size_t last = list.count * (part + 1) / parts;
                roots[part].reserve(last - first);
                for (std::size_t i = first; i < last; ++i) {
                    roots[part].push_back(writer.flattenElement(list, i, depth));
                }
            },
            threads);

        std::vector<std::size_t> byteBase(parts);
        std::vector<std::size_t> objectBase(parts);
        std::size_t bytes = insertedBytes + out.size();
        std::size_t objects = offsets.size();
        for (std::size_t part = 0; part < parts; ++part) {
            byteBase[part] = bytes;
            objectBase[part] = objects;
            bytes += writers[part]->out.size();
            objects += writers[part]->offsets.size();
        }
        if (objects >= std::numeric_limits<std::uint32_t>::max()) {
            throw BinaryPlist::Error("The property list is too large.");
        }
        const OffsetList::Slots placed = offsets.extend(objects - offsets.size(), bytes);
        const std::size_t firstPlaced = objectBase.front();
        runInParts(
            parts,
            [&](std::size_t part) {
                writers[part]->renumber(byteBase[part], placed, objectBase[part] - firstPlaced, objectBase[part]);
                // Only the range's bytes are needed from here on: its tables go before the rest is written.
                writers[part]->offsets = OffsetList();
                writers[part]->texts.reset(0);
                writers[part]->numbers.reset(0);
            },
            threads);
        std::size_t slot = 0;
        for (std::size_t part = 0; part < parts; ++part) {
            for (std::uint32_t root : roots[part]) {
                setRef(slots, slot++, static_cast<std::uint32_t>(objectBase[part] + root));
            }
        }
        insertedBytes = bytes - out.size();
        insertions.push_back({out.size(), std::move(writers), bytes - byteBase.front()});
    }

    // The same one range after another on this thread, each placed as soon as it is written and let
    // go before the next is: the ranges are never all held at once.
    void writeAndPlaceParts(const BinaryPlist::Deferred& list, std::size_t slots, std::size_t parts, int depth,
                            const TreeCount& share)
    {
        const std::size_t start = insertedBytes + out.size();
        std::size_t bytes = start;
        std::size_t slot = 0;
        // One writer takes the ranges in turn: its memory, mapped in by the first, is filled again
        // by each of the others instead of fresh memory being mapped for each.
        Writer writer(deferred, refSize, share);
        for (std::size_t part = 0; part < parts; ++part) {
            if (part > 0) {
                writer.prepare(refSize, true);
            }
            const std::size_t first = list.count * part / parts;
            const std::size_t last = list.count * (part + 1) / parts;
            std::vector<std::uint32_t> roots;
            roots.reserve(last - first);
            for (std::size_t i = first; i < last; ++i) {
                roots.push_back(writer.flattenElement(list, i, depth));
            }
            const std::size_t objectBase = offsets.size();
            if (objectBase + writer.offsets.size() >= std::numeric_limits<std::uint32_t>::max()) {
                throw BinaryPlist::Error("The property list is too large.");
            }
            writer.renumber(bytes, offsets.extend(writer.offsets.size(), bytes + writer.out.size()), 0, objectBase);
            (*placer)(bytes, std::span<const std::uint8_t>(writer.out.data(), writer.out.size()));
            bytes += writer.out.size();
            for (const std::uint32_t root : roots) {
                setRef(slots, slot++, static_cast<std::uint32_t>(objectBase + root));
            }
        }
        insertedBytes = bytes - out.size();
        insertions.push_back({out.size(), {}, bytes - start});
    }

    // Places this range's objects at `byteBase` in the whole output, numbered from `objectBase`:
    // their offsets go to `placed` from `placedFrom` on, and every container's references move.
    void renumber(std::size_t byteBase, const OffsetList::Slots& placed, std::size_t placedFrom, std::size_t objectBase)
    {
        std::uint8_t* bytes = out.data();
        const auto width = static_cast<std::size_t>(refSize);
        for (std::size_t object = 0; object < offsets.size(); ++object) {
            const std::size_t at = offsets[object];
            placed.set(placedFrom + object, byteBase + at);
            const std::uint8_t marker = bytes[at];
            if (marker >> 4 != 0xA && marker >> 4 != 0xD) {
                continue;
            }
            std::size_t pos = at + 1;
            std::uint64_t members = marker & 0x0F;
            if (members == 0x0F) {
                const std::size_t size = std::size_t{1} << (bytes[pos] & 0x0F);
                members = readBigEndian(bytes + pos + 1, size);
                pos += 1 + size;
            }
            const std::uint64_t refs = marker >> 4 == 0xD ? members * 2 : members;
            for (std::uint64_t i = 0; i < refs; ++i) {
                std::uint8_t* ref = bytes + pos + i * width;
                storeBigEndian(ref, readBigEndian(ref, width) + objectBase, width);
            }
        }
    }

    // Numbers the object that is about to be written.
    std::uint32_t begin()
    {
        offsets.push(insertedBytes + out.size());
        return static_cast<std::uint32_t>(offsets.size() - 1);
    }

    // Texts of up to 16 bytes, most keys and names among them, are told apart by two words that
    // cover every byte, without a hash of their bytes or a look back into the output.
    struct ShortText {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;

        static ShortText of(std::string_view text)
        {
            const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
            const std::size_t n = text.size();
            const auto load = [](const std::uint8_t* at, std::size_t size) {
                std::uint64_t word = 0;
                std::memcpy(&word, at, size);
                return word;
            };
            if (n >= 8) {
                return {load(p, 8), n > 8 ? load(p + n - 8, 8) : 0};
            }
            if (n >= 4) {
                return {load(p, 4) | load(p + n - 4, 4) << 32, 0};
            }
            if (n > 0) {
                return {std::uint64_t{p[0]} | std::uint64_t{p[n / 2]} << 8 | std::uint64_t{p[n - 1]} << 16, 0};
            }
            return {};
        }

        bool isAscii() const { return ((head | tail) & 0x8080808080808080ULL) == 0; }
    };

    std::uint32_t uniqueText(std::string_view text)
    {
        if (text.size() <= 16) {
            const ShortText words = ShortText::of(text);
            if (words.isAscii()) {
                const std::uint64_t hash =
                    mix(words.head * 0x9E3779B97F4A7C15ULL ^ words.tail * 0xC2B2AE3D27D4EB4FULL ^ text.size());
                const auto found = texts.find(hash, [&](const RecentValues::Entry& earlier) {
                    return earlier.kind == shortAscii && earlier.size == text.size() && earlier.content == words.head &&
                           earlier.tail == words.tail;
                });
                if (found) {
                    return *found;
                }
                const std::uint32_t object = begin();
                appendHeader(out, markerAscii, text.size());
                out.raw(text.data(), text.size());
                texts.add(
                    {hash, words.head, words.tail, object, static_cast<std::uint32_t>(text.size()), shortAscii, false});
                return object;
            }
        }
        return uniqueLongText(text);
    }

    // Longer texts compare by what is written for them, so the earlier copy in the output is the reference.
    std::uint32_t uniqueLongText(std::string_view text)
    {
        const std::uint64_t hash = std::hash<std::string_view>{}(text);
        const Kind kind = Unicode::isAscii(text) ? ascii : utf16;
        std::span<const std::uint8_t> payload(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        if (kind == utf16) {
            appendUtf16(units, text);
            payload = units;
        }
        const auto found = texts.find(hash, [&](const RecentValues::Entry& earlier) {
            return earlier.kind == kind && earlier.size == payload.size() &&
                   std::memcmp(out.data() + earlier.content, payload.data(), payload.size()) == 0;
        });
        if (found) {
            return *found;
        }
        const std::uint32_t object = begin();
        appendHeader(out, kind == ascii ? markerAscii : markerUtf16,
                     kind == ascii ? payload.size() : payload.size() / 2);
        const std::size_t at = out.size();
        out.raw(payload.data(), payload.size());
        if (payload.size() < RecentValues::none) {
            texts.add({hash, at, 0, object, static_cast<std::uint32_t>(payload.size()), kind, false});
        }
        return object;
    }

    // Numbers of one kind compare by their bits, so 0.0 and -0.0 stay apart.
    template <typename Append> std::uint32_t uniqueNumber(Kind kind, std::uint64_t bits, Append append)
    {
        const std::uint64_t hash = mix(bits + kind * 0x9E3779B97F4A7C15ULL);
        const auto found = numbers.find(
            hash, [&](const RecentValues::Entry& earlier) { return earlier.kind == kind && earlier.content == bits; });
        if (found) {
            return *found;
        }
        const std::uint32_t object = begin();
        append();
        numbers.add({hash, bits, 0, object, 0, kind, false});
        return object;
    }

    std::uint32_t uniqueInteger(std::int64_t value)
    {
        return uniqueNumber(integer, std::bit_cast<std::uint64_t>(value), [&] { appendInteger(out, value); });
    }

    // A real or a date: a marker and the eight bytes of a double.
    std::uint32_t uniqueEightBytes(Kind kind, std::uint8_t marker, double value)
    {
        return uniqueNumber(kind, std::bit_cast<std::uint64_t>(value), [&] {
            out.byte(marker);
            out.bigEndian(std::bit_cast<std::uint64_t>(value), 8);
        });
    }

    std::uint32_t uniqueBool(bool value)
    {
        return uniqueFlag(value ? trueObject : falseObject, value ? markerTrue : markerFalse);
    }

    std::uint32_t uniqueFlag(std::optional<std::uint32_t>& slot, std::uint8_t marker)
    {
        if (!slot) {
            slot = begin();
            out.byte(marker);
        }
        return *slot;
    }

    // Writes the header and room for `slots` references; returns where the references go.
    std::size_t beginContainer(std::uint8_t marker, std::size_t members, std::size_t slots)
    {
        appendHeader(out, marker, members);
        const std::size_t at = out.size();
        out.grow(slots * static_cast<std::size_t>(refSize));
        return at;
    }

    void setRef(std::size_t at, std::size_t slot, std::uint32_t object)
    {
        out.bigEndianAt(at + slot * static_cast<std::size_t>(refSize), object, refSize);
    }

    std::uint32_t flatten(const KeyedValue& value, int depth)
    {
        if (depth > BinaryPlist::maxDepth) {
            throw BinaryPlist::Error("The property list is nested too deeply.");
        }
        return std::visit(
            [&](const auto& v) -> std::uint32_t {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, KeyedValue::Null>) {
                    return uniqueFlag(nullObject, markerNull);
                } else if constexpr (std::is_same_v<T, bool>) {
                    return uniqueBool(v);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    return uniqueInteger(v);
                } else if constexpr (std::is_same_v<T, double>) {
                    return uniqueEightBytes(real, markerReal8, v);
                } else if constexpr (std::is_same_v<T, KeyedValue::Date>) {
                    return uniqueEightBytes(date, markerDate, v.seconds);
                } else if constexpr (std::is_same_v<T, KeyedValue::Data>) {
                    const std::uint32_t object = begin();
                    appendHeader(out, markerData, v.size());
                    out.raw(v.data(), v.size());
                    return object;
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return uniqueText(v);
                } else if constexpr (std::is_same_v<T, KeyedValue::Array>) {
                    if (const BinaryPlist::Deferred* list = BinaryPlist::Deferred::find(deferred, value)) {
                        const std::uint32_t object = begin();
                        const std::size_t at = beginContainer(markerArray, list->count, list->count);
                        if (const std::size_t parts = writeRangesFor(list->count); parts > 1) {
                            writeInParts(*list, at, parts, depth + 1);
                            return object;
                        }
                        for (std::size_t i = 0; i < list->count; ++i) {
                            setRef(at, i, flattenElement(*list, i, depth + 1));
                        }
                        return object;
                    }
                    const std::uint32_t object = begin();
                    const std::size_t at = beginContainer(markerArray, v.size(), v.size());
                    for (std::size_t i = 0; i < v.size(); ++i) {
                        setRef(at, i, flatten(v[i], depth + 1));
                    }
                    return object;
                } else {
                    const std::uint32_t object = begin();
                    const std::size_t at = beginContainer(markerDict, v.size(), v.size() * 2);
                    for (std::size_t i = 0; i < v.size(); ++i) {
                        setRef(at, i, uniqueText(v[i].first));
                        setRef(at, v.size() + i, flatten(v[i].second, depth + 1));
                    }
                    return object;
                }
            },
            value.storage());
    }

    std::uint32_t flattenElement(const BinaryPlist::Deferred& list, std::size_t i, int depth)
    {
        if (list.write) {
            Encoder encoder(*this, depth);
            return list.write(encoder, i).number;
        }
        return flatten(list.element(i), depth);
    }

    static void appendHeader(ByteSink& out, std::uint8_t marker, std::size_t count)
    {
        if (count < 15) {
            out.byte(static_cast<std::uint8_t>(marker | count));
            return;
        }
        out.byte(static_cast<std::uint8_t>(marker | 0x0F));
        appendInteger(out, static_cast<std::int64_t>(count));
    }

    static void appendInteger(ByteSink& out, std::int64_t value)
    {
        // Negative numbers only fit the signed eight-byte form; the shorter forms are unsigned.
        const int size = value < 0 ? 8 : bytesFor(static_cast<std::uint64_t>(value));
        out.byte(static_cast<std::uint8_t>(markerInt | std::countr_zero(static_cast<unsigned>(size))));
        out.bigEndian(static_cast<std::uint64_t>(value), size);
    }
};

void BinaryPlist::Encoder::checkDepth() const
{
    if (depth > BinaryPlist::maxDepth) {
        throw BinaryPlist::Error("The property list is nested too deeply.");
    }
}

BinaryPlist::Object BinaryPlist::Encoder::boolean(bool value)
{
    checkDepth();
    return {writer.uniqueBool(value)};
}

BinaryPlist::Object BinaryPlist::Encoder::text(std::string_view text)
{
    checkDepth();
    return {writer.uniqueText(text)};
}

BinaryPlist::Object BinaryPlist::Encoder::integer(std::int64_t value)
{
    checkDepth();
    return {writer.uniqueInteger(value)};
}

BinaryPlist::Object BinaryPlist::Encoder::real(double value)
{
    checkDepth();
    return {writer.uniqueEightBytes(Writer::real, markerReal8, value)};
}

BinaryPlist::Object BinaryPlist::Encoder::date(double seconds)
{
    checkDepth();
    return {writer.uniqueEightBytes(Writer::date, markerDate, seconds)};
}

BinaryPlist::Object BinaryPlist::Encoder::key(std::string_view text)
{
    return {writer.uniqueText(text)};
}

BinaryPlist::Encoder::Members BinaryPlist::Encoder::beginDictionary(std::size_t count)
{
    checkDepth();
    const Object object{writer.begin()};
    const std::size_t refsAt = writer.beginContainer(markerDict, count, count * 2);
    ++depth;
    return Members(*this, object, refsAt, count);
}

void BinaryPlist::Encoder::setMember(Members& members, Object key, Object value)
{
    if (members.added == members.count) {
        throw BinaryPlist::Error("A dictionary got more members than it was begun with.");
    }
    writer.setRef(members.refsAt, members.added, key.number);
    writer.setRef(members.refsAt, members.count + members.added, value.number);
    ++members.added;
}

BinaryPlist::Object BinaryPlist::Encoder::endDictionary(const Members& members)
{
    if (members.added != members.count) {
        throw BinaryPlist::Error("A dictionary got fewer members than it was begun with.");
    }
    --depth;
    return members.object;
}

class BinaryPlist::Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes(bytes)
    {
        if (bytes.size() < headerSize + trailerSize || std::memcmp(bytes.data(), magic.data(), magic.size()) != 0) {
            throw BinaryPlist::Error("The file is not a binary property list.");
        }
        const std::uint8_t* trailer = bytes.data() + bytes.size() - trailerSize;
        offsetSize = trailer[6];
        refSize = trailer[7];
        objectCount = readBigEndian(trailer + 8, 8);
        top = readBigEndian(trailer + 16, 8);
        tableOffset = readBigEndian(trailer + 24, 8);
        const std::uint64_t tableEnd = bytes.size() - trailerSize;
        if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) {
            damaged("bad integer sizes in the trailer");
        }
        if (tableOffset < headerSize || tableOffset > tableEnd || objectCount == 0 ||
            objectCount > (tableEnd - tableOffset) / offsetSize || top >= objectCount) {
            damaged("the offset table does not fit the file");
        }
        // Without shared containers every value but the top one uses at least one byte of reference.
        valueBudget = bytes.size();
        byteBudget = 16 * bytes.size() + (1u << 20);
    }

    // A reader of the same bytes for another thread, given a share of the lender's budgets and
    // claiming containers in the lender's record.
    Reader(const Reader& lender, std::uint64_t values, std::uint64_t textBytes)
        : bytes(lender.bytes), top(lender.top), offsetSize(lender.offsetSize), refSize(lender.refSize),
          objectCount(lender.objectCount), tableOffset(lender.tableOffset), valueBudget(values), byteBudget(textBytes),
          claims(lender.claims), crew(lender.crew)
    {}

    // Decodes consecutive ranges of `nodes` on threads, each through a reader of its own.
    void forEachPart(std::span<Node> nodes, std::size_t parts, bool inArenas,
                     const std::function<void(std::size_t, std::size_t, std::span<const Node>)>& decode)
    {
        if (parts <= 1) {
            const RecordArena::Scope arena(inArenas);
            decode(0, 0, nodes);
            return;
        }
        const std::uint64_t valueShare = valueBudget / parts;
        const std::uint64_t byteShare = byteBudget / parts;
        std::vector<std::unique_ptr<Reader>> readers;
        for (std::size_t part = 0; part < parts; ++part) {
            readers.push_back(std::make_unique<Reader>(*this, valueShare, byteShare));
        }
        crew->run(parts, inArenas, [&](std::size_t part) {
            const std::size_t first = nodes.size() * part / parts;
            const std::size_t last = nodes.size() * (part + 1) / parts;
            const std::span<Node> range = nodes.subspan(first, last - first);
            for (Node& node : range) {
                node.reader_ = readers[part].get();
            }
            decode(part, first, range);
        });
        for (const auto& reader : readers) {
            valueBudget -= valueShare - reader->valueBudget;
            byteBudget -= byteShare - reader->byteBudget;
        }
    }

    KeyedValue tree() { return value(root()); }

    Node root() { return Node(this, top, 0); }

    // What a node offers, read from the bytes. Values a node hands out are counted against the
    // budgets as the tree counts them; the containers a node only looks into are not.
    KeyedValue value(const Node& node) { return readObject(node.index_, node.depth_); }

    std::string text(const Node& node)
    {
        std::optional<std::string> text = readText(node.index_, node.depth_);
        return text ? std::move(*text) : value(node).asString();
    }

    std::string_view textView(const Node& node, std::string& scratch)
    {
        std::uint64_t pos = locate(node.index_, node.depth_);
        const std::uint8_t marker = bytes[pos - 1];
        switch (marker >> 4) {
        case 0x5: {
            const std::uint64_t size = readCount(marker, pos);
            require(pos, size);
            spend(size);
            const std::string_view text(reinterpret_cast<const char*>(bytes.data() + pos), size);
            if (!Unicode::isAscii(text)) {
                damaged("an ASCII text holds other characters");
            }
            return text;
        }
        case 0x6:
            scratch = readUtf16(marker, pos);
            return scratch;
        default:
            return value(node).asString(); // throws the type mismatch
        }
    }

    // The element count of an array node and the position of its first reference.
    std::pair<std::uint64_t, std::uint64_t> arrayHead(const Node& node)
    {
        std::uint64_t pos = position(node.index_, node.depth_);
        const std::uint8_t marker = bytes[pos - 1];
        if (marker >> 4 != 0xA) {
            value(node).asArray();
            throw DecodingError::typeMismatch("Array");
        }
        const std::uint64_t count = readCount(marker, pos);
        if (count > (tableOffset - pos) / refSize) {
            damaged("an object runs past the end of its area");
        }
        return {count, pos};
    }

    std::vector<Node> elements(const Node& node, bool claimed = true)
    {
        const auto [count, pos] = arrayHead(node);
        std::vector<Node> children;
        children.reserve(count);
        populate(children.data(), children.capacity() * sizeof(Node));
        for (std::uint64_t i = 0; i < count; ++i) {
            children.push_back(Node(this, readRef(pos + i * refSize), node.depth_ + 1));
            if (claimed) {
                claimIfContainer(children.back());
            }
        }
        return children;
    }

    std::optional<Node> member(const Node& node, std::string_view key)
    {
        Members& members = membersOf(node);
        // Records ask for their keys in the order they write them, so the search starts after the
        // member found last.
        for (std::uint32_t k = 0, i = members.next; k < members.count; ++k, ++i) {
            if (i >= members.count) {
                i = 0;
            }
            if (members.keys[i] == key) {
                members.next = i + 1;
                return Node(this, members.values[i], node.depth_ + 1);
            }
        }
        if (members.complete) {
            return std::nullopt;
        }
        std::uint64_t pos = position(node.index_, node.depth_);
        const std::uint64_t count = readCount(bytes[pos - 1], pos);
        for (std::uint64_t i = members.count; i < count; ++i) {
            if (keyEquals(readRef(pos + i * refSize), node.depth_ + 1, key)) {
                return Node(this, readRef(pos + (count + i) * refSize), node.depth_ + 1);
            }
        }
        return std::nullopt;
    }

    void decodeWith(std::shared_ptr<const DecodeCrew> decoders) { crew = std::move(decoders); }

private:
    struct KeyText {
        std::uint64_t index = std::numeric_limits<std::uint64_t>::max();
        std::string_view text;
    };

    // The leading members of a dictionary whose keys are ASCII, read once: a record asks its
    // dictionary for each of its keys in turn. `complete` when they are all the members.
    struct Members {
        static constexpr std::uint32_t capacity = 12;
        std::uint64_t index = std::numeric_limits<std::uint64_t>::max();
        int depth = 0;
        std::uint32_t count = 0;
        std::uint32_t next = 0;
        bool complete = false;
        std::array<std::string_view, capacity> keys;
        std::array<std::uint64_t, capacity> values;
    };

    // The members of the last few dictionaries asked, since records nest.
    std::array<Members, 8> recentMembers;

    Members& membersOf(const Node& node)
    {
        Members& members = recentMembers[node.index_ % recentMembers.size()];
        if (members.index == node.index_ && members.depth == node.depth_) {
            return members;
        }
        std::uint64_t pos = position(node.index_, node.depth_);
        const std::uint8_t marker = bytes[pos - 1];
        if (marker >> 4 != 0xD) {
            value(node).asDictionary();
            throw DecodingError::typeMismatch("Dictionary");
        }
        const std::uint64_t count = readCount(marker, pos);
        if (count > (tableOffset - pos) / refSize / 2) {
            damaged("an object runs past the end of its area");
        }
        members.index = std::numeric_limits<std::uint64_t>::max();
        members.count = 0;
        members.next = 0;
        for (std::uint64_t i = 0; i < count && i < Members::capacity; ++i) {
            const std::optional<std::string_view> key = asciiKey(readRef(pos + i * refSize), node.depth_ + 1);
            if (!key) {
                break;
            }
            members.keys[i] = *key;
            members.values[i] = readRef(pos + (count + i) * refSize);
            ++members.count;
        }
        members.complete = members.count == count;
        members.index = node.index_;
        members.depth = node.depth_;
        return members;
    }

    std::span<const std::uint8_t> bytes;
    std::array<KeyText, 64> keyTexts;
    std::uint64_t top = 0;
    std::size_t offsetSize = 0;
    std::size_t refSize = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t tableOffset = 0;
    std::uint64_t valueBudget = 0;
    std::uint64_t byteBudget = 0;
    std::vector<bool> onPath;
    // The containers handed out so far, one bit each, shared with the readers this one lends work to.
    struct Claims {
        std::once_flag made;
        std::unique_ptr<std::atomic<std::uint64_t>[]> words;
    };
    std::shared_ptr<Claims> claims = std::make_shared<Claims>();
    std::shared_ptr<const DecodeCrew> crew = std::make_shared<const DecodeCrew>();

    [[noreturn]] static void damaged(const std::string& what)
    {
        throw BinaryPlist::Error("The property list is damaged: " + what + ".");
    }

    bool isContainer(std::uint64_t index, int depth) const
    {
        const std::uint8_t kind = bytes[position(index, depth) - 1] >> 4;
        return kind == 0xA || kind == 0xD;
    }

public:
    // The writer never shares an array or a dictionary, while a list that names one record many
    // times would decode to many times the file's size: each container is read at most once.
    void claimIfContainer(const Node& node)
    {
        if (isContainer(node.index_, node.depth_)) {
            claim(node.index_);
        }
    }

private:
    void claim(std::uint64_t index)
    {
        std::call_once(claims->made,
                       [&] { claims->words = std::make_unique<std::atomic<std::uint64_t>[]>(objectCount / 64 + 1); });
        const std::uint64_t bit = std::uint64_t{1} << (index % 64);
        if (claims->words[index / 64].fetch_or(bit, std::memory_order_relaxed) & bit) {
            damaged("an array or dictionary is referred to twice");
        }
    }

    // Checks that `size` bytes starting at `pos` lie inside the object area.
    void require(std::uint64_t pos, std::uint64_t size) const
    {
        if (size > tableOffset - pos) {
            damaged("an object runs past the end of its area");
        }
    }

    void spend(std::uint64_t size)
    {
        if (size > byteBudget) {
            throw BinaryPlist::Error("The property list is too large.");
        }
        byteBudget -= size;
    }

    std::uint64_t readCount(std::uint8_t marker, std::uint64_t& pos) const
    {
        if ((marker & 0x0F) != 0x0F) {
            return marker & 0x0F;
        }
        require(pos, 1);
        const std::uint8_t intMarker = bytes[pos++];
        const std::size_t size = std::size_t{1} << (intMarker & 0x0F);
        if ((intMarker & 0xF0) != markerInt || size > 8) {
            damaged("a count is not an integer");
        }
        require(pos, size);
        const std::uint64_t count = readBigEndian(bytes.data() + pos, size);
        pos += size;
        return count;
    }

    std::uint64_t readRef(std::uint64_t pos) const
    {
        const std::uint64_t ref = readBigEndian(bytes.data() + pos, refSize);
        if (ref >= objectCount) {
            damaged("an object reference is out of range");
        }
        return ref;
    }

    // Where the object's content starts, after its marker byte.
    std::uint64_t position(std::uint64_t index, int depth) const
    {
        if (depth > BinaryPlist::maxDepth) {
            throw BinaryPlist::Error("The property list is nested too deeply.");
        }
        const std::uint64_t pos = readBigEndian(bytes.data() + tableOffset + index * offsetSize, offsetSize);
        if (pos < headerSize || pos >= tableOffset) {
            damaged("an object offset is out of range");
        }
        return pos + 1;
    }

    // Like position, counting the object against the budget.
    std::uint64_t locate(std::uint64_t index, int depth)
    {
        if (depth > BinaryPlist::maxDepth) {
            throw BinaryPlist::Error("The property list is nested too deeply.");
        }
        if (valueBudget == 0) {
            throw BinaryPlist::Error("The property list is too large.");
        }
        --valueBudget;
        return position(index, depth);
    }

    // The text of an ASCII dictionary key, in place; none for a key in UTF-16. Records share their key
    // objects, so the few keys of a file are looked up once and then remembered.
    std::optional<std::string_view> asciiKey(std::uint64_t index, int depth)
    {
        if (depth > BinaryPlist::maxDepth) {
            throw BinaryPlist::Error("The property list is nested too deeply.");
        }
        KeyText& known = keyTexts[(index * 0x9E3779B97F4A7C15ULL) >> 58];
        if (known.index == index) {
            return known.text;
        }
        std::uint64_t pos = position(index, depth);
        const std::uint8_t marker = bytes[pos - 1];
        switch (marker >> 4) {
        case 0x5: {
            const std::uint64_t size = readCount(marker, pos);
            require(pos, size);
            known = {index, std::string_view(reinterpret_cast<const char*>(bytes.data() + pos), size)};
            return known.text;
        }
        case 0x6:
            return std::nullopt;
        default:
            damaged("a dictionary key is not a text");
        }
    }

    bool keyEquals(std::uint64_t index, int depth, std::string_view key)
    {
        if (const auto text = asciiKey(index, depth)) {
            return *text == key;
        }
        std::uint64_t pos = position(index, depth);
        return readUtf16(bytes[pos - 1], pos) == key;
    }

    // Texts are read straight into a string, without a value around them; none when the object is
    // not a text.
    std::optional<std::string> readText(std::uint64_t index, int depth)
    {
        const std::uint64_t pos = locate(index, depth);
        const std::uint8_t marker = bytes[pos - 1];
        switch (marker >> 4) {
        case 0x5:
            return readAscii(marker, pos);
        case 0x6:
            return readUtf16(marker, pos);
        default:
            return std::nullopt;
        }
    }

    std::string readKey(std::uint64_t index, int depth)
    {
        std::optional<std::string> key = readText(index, depth);
        if (!key) {
            damaged("a dictionary key is not a text");
        }
        return std::move(*key);
    }

    KeyedValue readObject(std::uint64_t index, int depth)
    {
        std::uint64_t pos = locate(index, depth);
        const std::uint8_t marker = bytes[pos - 1];
        switch (marker >> 4) {
        case 0x0:
            return readSimple(marker);
        case 0x1:
            return {readInteger(marker, pos)};
        case 0x2:
            return {readReal(marker, pos)};
        case 0x3:
            if (marker != markerDate) {
                damaged("a date has the wrong size");
            }
            require(pos, 8);
            return {KeyedValue::Date{std::bit_cast<double>(readBigEndian(bytes.data() + pos, 8))}};
        case 0x4: {
            const std::uint64_t size = readCount(marker, pos);
            require(pos, size);
            spend(size);
            return {KeyedValue::Data(bytes.begin() + pos, bytes.begin() + pos + size)};
        }
        case 0x5:
            return {readAscii(marker, pos)};
        case 0x6:
            return {readUtf16(marker, pos)};
        case 0xA:
            return readArray(index, marker, pos, depth);
        case 0xD:
            return readDictionary(index, marker, pos, depth);
        default:
            damaged("an object has an unsupported type");
        }
    }

    static KeyedValue readSimple(std::uint8_t marker)
    {
        switch (marker) {
        case markerNull:
            return {};
        case markerFalse:
            return {false};
        case markerTrue:
            return {true};
        default:
            damaged("an object has an unsupported type");
        }
    }

    std::int64_t readInteger(std::uint8_t marker, std::uint64_t pos) const
    {
        const unsigned power = marker & 0x0F;
        if (power > 4) {
            damaged("an integer has the wrong size");
        }
        const std::size_t size = std::size_t{1} << power;
        require(pos, size);
        if (size < 8) {
            return static_cast<std::int64_t>(readBigEndian(bytes.data() + pos, size));
        }
        if (size == 8) {
            return static_cast<std::int64_t>(readBigEndian(bytes.data() + pos, 8));
        }
        // Sixteen-byte integers are accepted when their value fits in 64 bits.
        const std::uint64_t high = readBigEndian(bytes.data() + pos, 8);
        const std::uint64_t low = readBigEndian(bytes.data() + pos + 8, 8);
        const bool negative = low > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (high != (negative ? ~std::uint64_t{0} : 0)) {
            damaged("an integer does not fit in 64 bits");
        }
        return static_cast<std::int64_t>(low);
    }

    double readReal(std::uint8_t marker, std::uint64_t pos) const
    {
        if (marker == 0x22) {
            require(pos, 4);
            return std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian(bytes.data() + pos, 4)));
        }
        if (marker != markerReal8) {
            damaged("a real has the wrong size");
        }
        require(pos, 8);
        return std::bit_cast<double>(readBigEndian(bytes.data() + pos, 8));
    }

    std::string readAscii(std::uint8_t marker, std::uint64_t pos)
    {
        const std::uint64_t size = readCount(marker, pos);
        require(pos, size);
        spend(size);
        std::string text(reinterpret_cast<const char*>(bytes.data() + pos), size);
        if (!Unicode::isAscii(text)) {
            damaged("an ASCII text holds other characters");
        }
        return text;
    }

    std::string readUtf16(std::uint8_t marker, std::uint64_t pos)
    {
        const std::uint64_t units = readCount(marker, pos);
        if (units > (tableOffset - pos) / 2) {
            damaged("an object runs past the end of its area");
        }
        spend(units * 3);
        std::string text;
        text.reserve(units * 3);
        const std::uint8_t* at = bytes.data() + pos;
        for (std::uint64_t i = 0; i < units; ++i) {
            char32_t code = static_cast<char32_t>(readBigEndian(at + 2 * i, 2));
            if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units) {
                const auto low = static_cast<char32_t>(readBigEndian(at + 2 * (i + 1), 2));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            if (code >= 0xD800 && code <= 0xDFFF) {
                damaged("a text holds an unpaired surrogate");
            }
            appendUtf8(text, code);
        }
        return text;
    }

    // Reads the references of a container and guards against cycles through it.
    template <typename Visit>
    void readContainer(std::uint64_t index, std::uint64_t slots, std::uint64_t pos, Visit visit)
    {
        if (slots > (tableOffset - pos) / refSize) {
            damaged("an object runs past the end of its area");
        }
        // Made on the first container read: the readers of a long list's ranges mostly hand out
        // scalars, and a table of every object for each of them would cost more than their work.
        if (onPath.empty()) {
            onPath.assign(objectCount, false);
        }
        if (onPath[index]) {
            damaged("the objects refer to each other in a cycle");
        }
        onPath[index] = true;
        visit(pos);
        onPath[index] = false;
    }

    KeyedValue readArray(std::uint64_t index, std::uint8_t marker, std::uint64_t pos, int depth)
    {
        const std::uint64_t count = readCount(marker, pos);
        KeyedValue::Array array;
        readContainer(index, count, pos, [&](std::uint64_t at) {
            array.reserve(count);
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint64_t child = readRef(at + i * refSize);
                if (isContainer(child, depth + 1)) {
                    claim(child);
                }
                array.push_back(readObject(child, depth + 1));
            }
        });
        return {std::move(array)};
    }

    KeyedValue readDictionary(std::uint64_t index, std::uint8_t marker, std::uint64_t pos, int depth)
    {
        const std::uint64_t count = readCount(marker, pos);
        KeyedValue::Dictionary dictionary;
        if (count > std::numeric_limits<std::uint64_t>::max() / 2) {
            damaged("an object runs past the end of its area");
        }
        readContainer(index, count * 2, pos, [&](std::uint64_t at) {
            dictionary.reserve(count);
            for (std::uint64_t i = 0; i < count; ++i) {
                std::string key = readKey(readRef(at + i * refSize), depth + 1);
                dictionary.emplace_back(std::move(key), readObject(readRef(at + (count + i) * refSize), depth + 1));
            }
        });
        return {std::move(dictionary)};
    }
};

std::vector<std::uint8_t> BinaryPlist::write(const KeyedValue& root, std::span<const Deferred> deferred)
{
    Writer writer(root, deferred);
    writer.serialize();
    return writer.take();
}

std::uint64_t BinaryPlist::writeTo(const KeyedValue& root, std::span<const Deferred> deferred,
                                   const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>& place)
{
    Writer writer(root, deferred);
    writer.placeThrough(place);
    writer.serialize();
    return writer.placeOwnBytes();
}

const BinaryPlist::Deferred* BinaryPlist::Deferred::find(std::span<const Deferred> lists, const KeyedValue& value)
{
    for (const Deferred& list : lists) {
        if (list.placeholder == &value) {
            return &list;
        }
    }
    return nullptr;
}

KeyedValue BinaryPlist::read(std::span<const std::uint8_t> bytes)
{
    return Reader(bytes).tree();
}

BinaryPlist::Document::Document(std::span<const std::uint8_t> bytes) : reader_(std::make_unique<Reader>(bytes)) {}

BinaryPlist::Document::~Document() = default;

BinaryPlist::Node BinaryPlist::Document::root() const
{
    return reader_->root();
}

void BinaryPlist::Document::decodeWith(std::shared_ptr<const DecodeCrew> crew)
{
    reader_->decodeWith(std::move(crew));
}

bool BinaryPlist::Node::asBool() const
{
    return reader_->value(*this).asBool();
}

std::int64_t BinaryPlist::Node::asInteger() const
{
    return reader_->value(*this).asInteger();
}

double BinaryPlist::Node::asReal() const
{
    return reader_->value(*this).asReal();
}

std::string BinaryPlist::Node::asString() const
{
    return reader_->text(*this);
}

std::string_view BinaryPlist::Node::asText(std::string& scratch) const
{
    return reader_->textView(*this, scratch);
}

double BinaryPlist::Node::asDate() const
{
    return reader_->value(*this).asDate();
}

std::vector<BinaryPlist::Node> BinaryPlist::Node::asArray() const
{
    return reader_->elements(*this);
}

std::size_t BinaryPlist::Node::arrayCount() const
{
    return static_cast<std::size_t>(reader_->arrayHead(*this).first);
}

std::optional<BinaryPlist::Node> BinaryPlist::Node::find(std::string_view key) const
{
    return reader_->member(*this, key);
}

std::vector<BinaryPlist::Node> BinaryPlist::Node::unclaimedElements() const
{
    return reader_->elements(*this, false);
}

void BinaryPlist::Node::claim() const
{
    reader_->claimIfContainer(*this);
}

void BinaryPlist::Node::mapIn(void* data, std::size_t bytes)
{
    populate(data, bytes);
}

std::size_t BinaryPlist::Node::partsFor(std::size_t count)
{
    return std::clamp<std::size_t>(count / 1024, 1, maxReadRanges);
}

void BinaryPlist::Node::forEachPart(std::span<Node> nodes, std::size_t parts, bool inArenas,
                                    const std::function<void(std::size_t, std::size_t, std::span<const Node>)>& decode)
{
    if (nodes.empty()) {
        decode(0, 0, nodes);
        return;
    }
    nodes.front().reader_->forEachPart(nodes, parts, inArenas, decode);
}

BinaryPlist::Node BinaryPlist::Node::at(std::string_view key) const
{
    if (auto found = find(key)) {
        return *found;
    }
    throw DecodingError::keyNotFound(std::string(key));
}

} // namespace qf
