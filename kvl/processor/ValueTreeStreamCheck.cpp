#include "ValueTreeStreamCheck.h"

#include <cstdint>

namespace kvl
{
namespace
{
// Walks the stream exactly as juce::ValueTree::readFromStream and juce::var::readFromStream
// read it, but fails instead of reading past the end, and fails on everything that
// juce::ValueTree::writeToStream never writes.
class StreamWalker
{
public:
    StreamWalker (const void* data, std::size_t size, int depthLimit)
        : bytes (static_cast<const std::uint8_t*> (data)), end (size), maxDepth (depthLimit)
    {
    }

    bool tree (int depth)
    {
        if (depth > maxDepth || ! name())
            return false;

        std::size_t numProperties = 0;
        if (! count (numProperties) || ! addEntries (propertiesSeen, numProperties))
            return false;

        for (std::size_t i = 0; i < numProperties; ++i)
            if (! name() || ! value (depth))
                return false;

        std::size_t numChildren = 0;
        if (! count (numChildren) || ! addEntries (childrenSeen, numChildren))
            return false;

        for (std::size_t i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }

private:
    enum Marker : std::uint8_t
    {
        intMarker = 1, boolTrueMarker = 2, boolFalseMarker = 3, doubleMarker = 4,
        stringMarker = 5, int64Marker = 6, arrayMarker = 7, binaryMarker = 8, undefinedMarker = 9
    };

    std::size_t remaining() const noexcept { return end - position; }

    // Each entry takes at least one byte, so the data bounds every count before the cap does.
    bool addEntries (std::size_t& seen, std::size_t more) const
    {
        if (more > remaining())
            return false;

        seen += more;
        return seen <= maximumValueTreeEntries;
    }

    bool skip (std::size_t n)
    {
        if (n > remaining())
            return false;

        position += n;
        return true;
    }

    // A zero-terminated text in well-formed UTF-8; its length (terminator excluded) in `length`.
    bool text (std::size_t& length)
    {
        for (std::size_t i = position; i < end; ++i)
        {
            if (bytes[i] == 0)
            {
                length = i - position;
                const bool wellFormed = isWellFormedUtf8 (bytes + position, length);
                position = i + 1;
                return wellFormed;
            }
        }

        return false;
    }

    // A type or property name: the reader takes an empty one as the end of the data.
    bool name()
    {
        std::size_t length = 0;
        return text (length) && length > 0;
    }

    // InputStream::readCompressedInt: a size byte (low seven bits: how many little-endian
    // bytes follow, top bit: negate), 0 for a size byte of 0. Only what the writer produces
    // passes: at most four bytes, present in the data, a magnitude of at most INT_MAX (the
    // reader's negation of INT_MIN is undefined), and no negative number at all, since every
    // compressed integer of the stream is a count or a length.
    bool count (std::size_t& result)
    {
        if (remaining() < 1)
            return false;

        const auto sizeByte = bytes[position++];
        const auto numBytes = static_cast<std::size_t> (sizeByte & 0x7f);

        if (numBytes > 4 || numBytes > remaining())
            return false;

        std::uint32_t magnitude = 0;
        for (std::size_t i = 0; i < numBytes; ++i)
            magnitude |= static_cast<std::uint32_t> (bytes[position + i]) << (8 * i);

        position += numBytes;

        if (magnitude > 0x7fffffffu || ((sizeByte & 0x80) != 0 && magnitude != 0))
            return false;

        result = magnitude;
        return true;
    }

    bool value (int depth)
    {
        if (depth > maxDepth)
            return false;

        std::size_t numBytes = 0;
        if (! count (numBytes))
            return false;

        if (numBytes == 0)
            return true; // a void value

        if (numBytes > remaining())
            return false;

        const auto marker = bytes[position++];
        const auto payload = numBytes - 1;

        switch (marker)
        {
            case intMarker:       return payload == 4 && skip (4);
            case int64Marker:
            case doubleMarker:    return payload == 8 && skip (8);
            case boolTrueMarker:
            case boolFalseMarker:
            case undefinedMarker: return payload == 0;
            case binaryMarker:    return payload > 0 && skip (payload);

            case stringMarker:
            {
                // The text and its terminator, nothing before or after them.
                std::size_t length = 0;
                const auto start = position;
                return text (length) && position - start == payload;
            }

            case arrayMarker:
            {
                const auto start = position;
                std::size_t numElements = 0;
                if (! count (numElements) || ! addEntries (elementsSeen, numElements))
                    return false;

                for (std::size_t i = 0; i < numElements; ++i)
                    if (! value (depth + 1))
                        return false;

                return position - start == payload;
            }

            default:              return false;
        }
    }

    const std::uint8_t* bytes;
    std::size_t end;
    std::size_t position = 0;
    std::size_t propertiesSeen = 0;
    std::size_t childrenSeen = 0;
    std::size_t elementsSeen = 0;
    int maxDepth;
};
} // namespace

bool isWellFormedUtf8 (const unsigned char* text, std::size_t numBytes)
{
    std::size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t length = 0;
        std::uint32_t lowestSecond = 0x80, highestSecond = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
        else if (lead == 0xe0)                 { length = 3; lowestSecond = 0xa0; }
        else if (lead == 0xed)                 { length = 3; highestSecond = 0x9f; } // no surrogates
        else if (lead >= 0xe1 && lead <= 0xef) length = 3;
        else if (lead == 0xf0)                 { length = 4; lowestSecond = 0x90; }
        else if (lead == 0xf4)                 { length = 4; highestSecond = 0x8f; } // up to U+10FFFF
        else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
        else                                   return false; // a continuation byte, C0, C1 or F5 to FF

        if (numBytes - i < length || text[i + 1] < lowestSecond || text[i + 1] > highestSecond)
            return false;

        for (std::size_t k = 2; k < length; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}

bool isCompleteValueTreeStream (const void* data, std::size_t numBytes, int maxDepth)
{
    if (data == nullptr || numBytes == 0)
        return false;

    return StreamWalker (data, numBytes, maxDepth).tree (0);
}
} // namespace kvl
