/*
 * Writes property lists byte by byte, so that tests can give a parser structures an ordinary
 * writer would not produce. The small encoders make single objects, binaryPlist joins them with an
 * offset table and trailer, and the bomb and depth builders choose references between objects by
 * their index in the list. A reference is just such an index, so the order in which objects are
 * pushed decides what each array points to.
 */
#include "support/hostile_plists.h"

namespace vibeloom::testing {
namespace {

std::string bigEndian(uint64_t value, int size) {
    std::string out;
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

// A count in a marker's low nibble, or after it as an integer object.
std::string marker(unsigned kind, uint64_t count) {
    // Low nibble 15 announces a separate count, so 15 itself already takes the long form. For kind
    // 0xA, 3 items give the byte 0xA3, and 20 give 0xAF, 0x13 and eight bytes ending in 0x14.
    if (count < 15)
        return std::string(1, static_cast<char>((kind << 4) | count));
    return std::string(1, static_cast<char>((kind << 4) | 0xF)) + "\x13" + bigEndian(count, 8);
}

}  // namespace

std::string binaryRef(uint64_t object, int refSize) {
    return bigEndian(object, refSize);
}

std::string binaryArray(const std::vector<uint64_t>& refs, int refSize) {
    std::string out = marker(0xA, refs.size());
    for (const uint64_t ref : refs) out += binaryRef(ref, refSize);
    return out;
}

std::string binaryAscii(const std::string& text) {
    return marker(0x5, text.size()) + text;
}

std::string binaryPlist(const std::vector<std::string>& objects, int refSize) {
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    for (const std::string& object : objects) {
        // Offsets count from the start of the file, so the first object is at 8, after the header.
        offsets.push_back(out.size());
        out += object;
    }
    const uint64_t table = out.size();
    for (const uint64_t offset : offsets) out += bigEndian(offset, 8);
    // The trailer is 32 bytes: six of padding, two widths, then the object count, the top object's
    // index and the table's offset.
    out += std::string(6, '\0');
    out += static_cast<char>(8);  // offset size
    out += static_cast<char>(refSize);
    out += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
    return out;
}

std::string referenceBomb(int levels) {
    // 0: {"Lockdown": 2}, 1: "Lockdown", 2..levels+1: arrays, then a leaf.
    std::vector<std::string> objects{"\xD1" + binaryRef(1, 1) + binaryRef(2, 1),
                                     binaryAscii("Lockdown")};
    for (int i = 0; i < levels; ++i) {
        // This array will get index size(), so size() + 1 is the object pushed after it. With 30
        // levels the arrays are 2 to 31 and the last points to the leaf at 32. One-byte references
        // need that leaf's index, levels + 2, to stay within 255.
        const auto next = static_cast<uint64_t>(objects.size() + 1);
        objects.push_back(binaryArray({next, next}, 1));
    }
    objects.push_back(binaryAscii("x"));
    return binaryPlist(objects, 1);
}

std::string deepBinaryPlist(int depth) {
    std::vector<std::string> objects;
    // Array i refers to i + 1, and the empty array at index depth ends the chain.
    for (int i = 0; i < depth; ++i) objects.push_back(binaryArray({uint64_t(i) + 1}));
    objects.push_back(binaryArray({}));
    return binaryPlist(objects);
}

std::string deepXmlPlist(int depth) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
        "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">";
    // An opening and a closing tag take 7 + 8 = 15 bytes a level, so 16 leaves a little room.
    out.reserve(out.size() + 16 * static_cast<std::size_t>(depth));
    for (int i = 0; i < depth; ++i) out += "<array>";
    for (int i = 0; i < depth; ++i) out += "</array>";
    return out + "</plist>\n";
}

std::vector<HostilePlist> hostilePlists() {
    return {{"shared references, 30 levels", referenceBomb(30)},
            {"binary arrays 100,000 deep", deepBinaryPlist(100'000)},
            {"XML arrays 200,000 deep", deepXmlPlist(200'000)}};
}

}  // namespace vibeloom::testing
