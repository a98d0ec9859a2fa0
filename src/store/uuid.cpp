/*
 * Turns the hyphenated 36-character form into a QUuid and back, using lookup tables built at
 * compile time. The QString parse narrows its input to ASCII and hands it to the string_view
 * parse, which checks the layout and the digits; text gets its characters from write. Both
 * directions take the bytes most significant first, so text that parses is written back the same
 * but for upper case.
 */
#include "uuid.h"

#include <array>
#include <cstring>

namespace uuid {
namespace {

constexpr std::array<int, 4> hyphens{8, 13, 18, 23};

// Digit values by byte, -1 for anything that is no hexadecimal digit.
constexpr std::array<signed char, 256> hexValues = [] {
    std::array<signed char, 256> table{};
    table.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<size_t>(c)] = static_cast<signed char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        table[static_cast<size_t>(c)] = static_cast<signed char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        table[static_cast<size_t>(c)] = static_cast<signed char>(c - 'A' + 10);
    return table;
}();

int hexValue(char c)
{
    // char may be signed, so the cast keeps a byte such as 0xE9 from becoming a negative index.
    return hexValues[static_cast<unsigned char>(c)];
}

} // namespace

std::optional<QUuid> parse(std::string_view text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    // Where the two digits of each byte begin.
    static constexpr std::array<unsigned char, 16> at{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    std::array<unsigned char, 16> bytes{};
    // Gathers errors without a branch per digit: -1 has all bits set, so one bad digit leaves bad
    // negative for good, while values 0 to 15 cannot.
    int bad = 0;
    for (size_t i = 0; i < 16; ++i) {
        const int high = hexValue(text[at[i]]);
        const int low = hexValue(text[at[i] + 1u]);
        bad |= high | low;
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    if (bad < 0)
        return std::nullopt;
    // Widens to unsigned first, since shifting a byte of 0x80 or more left by 24 would overflow an
    // int.
    const auto b = [&bytes](size_t i) { return static_cast<uint>(bytes[i]); };
    return QUuid((b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3), static_cast<ushort>((b(4) << 8) | b(5)),
                 static_cast<ushort>((b(6) << 8) | b(7)), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12],
                 bytes[13], bytes[14], bytes[15]);
}

std::optional<QUuid> parse(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    char ascii[36];
    for (int i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        // Must come before the narrowing: U+0130 cut to eight bits is 0x30 and would pass as the
        // digit 0.
        if (c > 0x7f)
            return std::nullopt;
        ascii[i] = static_cast<char>(c);
    }
    return parse(std::string_view(ascii, 36));
}

void write(const QUuid &id, char out[36])
{
    // Both digits of every byte value, and where each byte's digits go.
    static constexpr auto pairs = [] {
        std::array<std::array<char, 2>, 256> table{};
        constexpr char digits[] = "0123456789ABCDEF";
        // Byte 0xAF takes digits[10] and digits[15], the pair AF.
        for (size_t b = 0; b < 256; ++b)
            table[b] = {digits[b >> 4], digits[b & 0xf]};
        return table;
    }();
    static constexpr std::array<unsigned char, 16> at{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    // Shifting the fields, rather than copying their memory, gives the same byte order on any
    // host.
    const unsigned char bytes[16] = {
        static_cast<unsigned char>(id.data1 >> 24), static_cast<unsigned char>(id.data1 >> 16),
        static_cast<unsigned char>(id.data1 >> 8),  static_cast<unsigned char>(id.data1),
        static_cast<unsigned char>(id.data2 >> 8),  static_cast<unsigned char>(id.data2),
        static_cast<unsigned char>(id.data3 >> 8),  static_cast<unsigned char>(id.data3),
        id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]};
    for (size_t i = 0; i < 16; ++i)
        std::memcpy(out + at[i], pairs[bytes[i]].data(), 2);
    for (const int hyphen : hyphens)
        out[hyphen] = '-';
}

QString text(const QUuid &id)
{
    char out[36];
    write(id, out);
    // The length is passed because write leaves no terminator.
    return QString::fromLatin1(out, 36);
}

} // namespace uuid
