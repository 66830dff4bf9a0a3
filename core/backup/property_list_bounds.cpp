#include "backup/property_list_bounds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace vibeloom::backup {
namespace {

// ---- binary ---------------------------------------------------------------

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

uint64_t bigEndian(const unsigned char* bytes, std::size_t size) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | bytes[i];
    return value;
}

class BinaryCheck {
  public:
    BinaryCheck(std::span<const unsigned char> bytes, const PropertyListLimits& limits)
        : bytes_(bytes), limits_(limits) {}

    bool run() {
        if (bytes_.size() < kBinaryMagic.size() + 1 + kTrailerSize ||
            std::memcmp(bytes_.data(), kBinaryMagic.data(), kBinaryMagic.size()) != 0) {
            return false;
        }
        const unsigned char* trailer = bytes_.data() + bytes_.size() - kTrailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = bigEndian(trailer + 8, 8);
        const uint64_t top = bigEndian(trailer + 16, 8);
        tableStart_ = bigEndian(trailer + 24, 8);
        const uint64_t tableRoom = bytes_.size() - kTrailerSize;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 ||
            tableStart_ <= kBinaryMagic.size() || tableStart_ >= tableRoom || objectCount_ == 0 ||
            objectCount_ > (tableRoom - tableStart_) / offsetSize_ || top >= objectCount_) {
            return false;
        }
        return walk(top);
    }

  private:
    struct Pending {
        uint64_t object;
        std::size_t depth;
    };

    // Depth first with an explicit stack; every reference reached counts,
    // as the parser builds a copy for each.
    bool walk(uint64_t top) {
        std::vector<Pending> pending{{top, 1}};
        while (!pending.empty()) {
            const Pending next = pending.back();
            pending.pop_back();
            if (++nodes_ > limits_.nodes || next.depth > limits_.depth)
                return false;
            if (!visit(next, pending))
                return false;
        }
        return true;
    }

    std::optional<uint64_t> offsetOf(uint64_t object) const {
        const uint64_t offset =
            bigEndian(bytes_.data() + tableStart_ + object * offsetSize_, offsetSize_);
        if (offset < kBinaryMagic.size() || offset >= tableStart_)
            return std::nullopt;
        return offset;
    }

    // Room left for an object's body from `at` to the offset table.
    bool fits(uint64_t at, uint64_t size) const {
        return at <= tableStart_ && size <= tableStart_ - at;
    }

    // A count in the marker's low nibble, or in the integer after it when
    // the nibble is 15. Moves `at` past it.
    std::optional<uint64_t> count(unsigned info, uint64_t& at) const {
        if (info < 15)
            return info;
        if (!fits(at, 1))
            return std::nullopt;
        const unsigned marker = bytes_[at];
        const std::size_t size = std::size_t{1} << (marker & 0x0F);
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3 || !fits(at + 1, size))
            return std::nullopt;
        const uint64_t value = bigEndian(bytes_.data() + at + 1, size);
        at += 1 + size;
        return value;
    }

    bool spend(uint64_t payload) {
        if (payload > limits_.bytes - spent_)
            return false;
        spent_ += payload;
        return true;
    }

    bool visit(const Pending& node, std::vector<Pending>& pending) {
        const std::optional<uint64_t> offset = offsetOf(node.object);
        if (!offset)
            return false;
        uint64_t at = *offset + 1;
        const unsigned marker = bytes_[*offset];
        const unsigned info = marker & 0x0F;
        switch (marker >> 4) {
            case 0x0:  // false, true
                return info == 0x8 || info == 0x9;
            case 0x1:  // integers of 1 to 16 bytes
                return info <= 4 && fits(at, uint64_t{1} << info) && spend(16);
            case 0x2:  // reals of 4 or 8 bytes
                return (info == 2 || info == 3) && fits(at, uint64_t{1} << info) && spend(8);
            case 0x3:  // dates
                return info == 3 && fits(at, 8) && spend(8);
            case 0x4:    // data
            case 0x5: {  // ASCII strings
                const std::optional<uint64_t> length = count(info, at);
                return length && fits(at, *length) && spend(*length);
            }
            case 0x6: {  // UTF-16 strings; up to 3 bytes of UTF-8 for each unit
                const std::optional<uint64_t> length = count(info, at);
                return length && *length <= tableStart_ / 2 && fits(at, *length * 2) &&
                       spend(*length * 3);
            }
            case 0x8:  // UIDs of 1 to 8 bytes
                return info <= 7 && fits(at, info + 1) && spend(8);
            case 0xA:    // arrays
            case 0xD: {  // dictionaries: the keys' references, then the values'
                const std::optional<uint64_t> entries = count(info, at);
                if (!entries || *entries > tableStart_ || !fits(at, 0))
                    return false;
                const uint64_t refs = marker >> 4 == 0xD ? *entries * 2 : *entries;
                if (refs > (tableStart_ - at) / refSize_)
                    return false;
                // Each pushed reference is counted when popped; none may wait
                // beyond the budget.
                if (refs > limits_.nodes - nodes_ || pending.size() > limits_.nodes - refs)
                    return false;
                for (uint64_t i = 0; i < refs; ++i) {
                    const uint64_t child = bigEndian(bytes_.data() + at + i * refSize_, refSize_);
                    if (child >= objectCount_)
                        return false;
                    pending.push_back({child, node.depth + 1});
                }
                return true;
            }
            default:  // sets, UTF-8 strings and unknown kinds: no backup writes them
                return false;
        }
    }

    std::span<const unsigned char> bytes_;
    const PropertyListLimits& limits_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    uint64_t objectCount_ = 0;
    uint64_t tableStart_ = 0;
    std::size_t nodes_ = 0;
    uint64_t spent_ = 0;
};

// ---- XML --------------------------------------------------------------------

constexpr std::string_view kXmlNames[] = {"plist", "dict",    "array", "key",  "string", "data",
                                          "date",  "integer", "real",  "true", "false"};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Every '<' is looked at, and none may hide inside a span skipped as one
// tag, so no element the parser could see escapes the count; closing tags
// must match, so the depth here is the parser's.
class XmlCheck {
  public:
    XmlCheck(std::span<const unsigned char> bytes, const PropertyListLimits& limits)
        : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()), limits_(limits) {}

    bool run() {
        std::size_t at = 0;
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            at = 3;
        while (at < text_.size() && isSpace(text_[at])) ++at;
        if (at >= text_.size() || text_[at] != '<')
            return false;
        bool prolog = true;
        while ((at = text_.find('<', at)) != std::string_view::npos) {
            const std::size_t close = text_.find('>', at + 1);
            if (close == std::string_view::npos)
                return false;
            const std::string_view tag = text_.substr(at + 1, close - at - 1);
            at = close + 1;
            if (tag.find('<') != std::string_view::npos)
                return false;
            if (!tag.empty() && (tag[0] == '?' || tag[0] == '!')) {
                // The declaration and the DOCTYPE, before the first element only.
                if (!prolog || !prologTag(tag))
                    return false;
                continue;
            }
            prolog = false;
            if (!element(tag))
                return false;
        }
        return !prolog && open_.empty();
    }

  private:
    static bool prologTag(std::string_view tag) {
        if (tag[0] == '?')
            return tag.size() >= 2 && tag.back() == '?';
        return tag.substr(0, 8) == "!DOCTYPE" && tag.find('[') == std::string_view::npos;
    }

    static bool known(std::string_view name) {
        return std::find(std::begin(kXmlNames), std::end(kXmlNames), name) != std::end(kXmlNames);
    }

    bool element(std::string_view tag) {
        if (!tag.empty() && tag[0] == '/') {
            std::string_view name = tag.substr(1);
            while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
            if (open_.empty() || open_.back() != name)
                return false;
            open_.pop_back();
            return true;
        }
        const bool empty = !tag.empty() && tag.back() == '/';
        std::size_t end = 0;
        while (end < tag.size() && !isSpace(tag[end]) && tag[end] != '/') ++end;
        const std::string_view name = tag.substr(0, end);
        if (!known(name) || ++nodes_ > limits_.nodes)
            return false;
        if (!empty) {
            open_.push_back(name);
            if (open_.size() > limits_.depth)
                return false;
        }
        return true;
    }

    std::string_view text_;
    const PropertyListLimits& limits_;
    std::vector<std::string_view> open_;
    std::size_t nodes_ = 0;
};

}  // namespace

std::optional<PropertyListFormat> checkPropertyListBounds(std::span<const unsigned char> bytes,
                                                          const PropertyListLimits& limits) {
    if (bytes.size() >= kBinaryMagic.size() &&
        std::memcmp(bytes.data(), kBinaryMagic.data(), kBinaryMagic.size()) == 0) {
        if (BinaryCheck(bytes, limits).run())
            return PropertyListFormat::Binary;
        return std::nullopt;
    }
    // The text itself holds everything an XML list builds, so its size bounds
    // their bytes.
    if (bytes.size() <= limits.bytes && XmlCheck(bytes, limits).run())
        return PropertyListFormat::Xml;
    return std::nullopt;
}

}  // namespace vibeloom::backup
