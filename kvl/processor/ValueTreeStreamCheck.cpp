#include "ValueTreeStreamCheck.h"

#include <cstdint>

namespace kvl
{
namespace
{
// Walks the stream exactly as juce::ValueTree::readFromStream and juce::var::readFromStream
// read it, but fails instead of reading past the end.
class StreamWalker
{
public:
    StreamWalker (const void* data, std::size_t size, int depthLimit)
        : bytes (static_cast<const std::uint8_t*> (data)), end (size), maxDepth (depthLimit)
    {
    }

    bool tree (int depth)
    {
        if (depth > maxDepth)
            return false;

        std::size_t typeLength = 0;
        if (! string (typeLength))
            return false;

        if (typeLength == 0)
            return true; // the reader stops here with an invalid tree

        int numProperties = 0;
        if (! compressedInt (numProperties))
            return false;

        if (numProperties < 0)
            return true; // the reader returns the tree without properties or children

        // Each property takes at least two bytes: its name's terminator and the value's size.
        if (static_cast<std::size_t> (numProperties) > remaining() / 2 || ! count (propertiesSeen, numProperties))
            return false;

        for (int i = 0; i < numProperties; ++i)
        {
            std::size_t nameLength = 0;
            if (! string (nameLength) || nameLength == 0 || ! value (depth))
                return false;
        }

        int numChildren = 0;
        if (! compressedInt (numChildren))
            return false;

        // A child takes at least one byte, and the reader reserves room for all of them.
        if (numChildren > 0 && (static_cast<std::size_t> (numChildren) > remaining() || ! count (childrenSeen, numChildren)))
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }

private:
    enum Marker : std::uint8_t
    {
        intMarker = 1, boolTrueMarker = 2, boolFalseMarker = 3, doubleMarker = 4,
        stringMarker = 5, int64Marker = 6, arrayMarker = 7, binaryMarker = 8
    };

    std::size_t remaining() const noexcept { return end - position; }

    // The reader's time grows with the square of the number of distinct property names (its
    // string pool keeps them sorted), so the whole stream may hold only so many.
    static bool count (std::size_t& seen, int more)
    {
        seen += static_cast<std::size_t> (more);
        return seen <= maximumEntries;
    }

    bool skip (std::size_t n)
    {
        if (n > remaining())
            return false;

        position += n;
        return true;
    }

    bool string (std::size_t& length)
    {
        for (std::size_t i = position; i < end; ++i)
        {
            if (bytes[i] == 0)
            {
                length = i - position;
                position = i + 1;
                return true;
            }
        }

        return false;
    }

    bool compressedInt (int& result)
    {
        if (remaining() < 1)
            return false;

        const auto sizeByte = bytes[position++];
        const auto numBytes = static_cast<std::size_t> (sizeByte & 0x7f);
        result = 0;

        if (sizeByte == 0 || numBytes > 4)
            return true; // read as 0, as the reader does

        if (numBytes > remaining())
            return false;

        std::uint32_t magnitude = 0;
        for (std::size_t i = 0; i < numBytes; ++i)
            magnitude |= static_cast<std::uint32_t> (bytes[position + i]) << (8 * i);

        position += numBytes;
        result = static_cast<int> ((sizeByte & 0x80) != 0 ? 0u - magnitude : magnitude);
        return true;
    }

    bool value (int depth)
    {
        if (depth > maxDepth)
            return false;

        int numBytes = 0;
        if (! compressedInt (numBytes))
            return false;

        if (numBytes <= 0)
            return true; // a void value

        if (remaining() < 1)
            return false;

        const auto marker = bytes[position++];
        const auto payload = static_cast<std::size_t> (numBytes - 1);

        switch (marker)
        {
            case intMarker:       return skip (4);
            case int64Marker:     return skip (8);
            case doubleMarker:    return skip (8);
            case boolTrueMarker:
            case boolFalseMarker: return true;
            case stringMarker:
            case binaryMarker:    return skip (payload);

            case arrayMarker:
            {
                int numElements = 0;
                if (! compressedInt (numElements))
                    return false;

                if (numElements > 0 && static_cast<std::size_t> (numElements) > remaining())
                    return false;

                for (int i = 0; i < numElements; ++i)
                    if (! value (depth + 1))
                        return false;

                return true;
            }

            default:              return skip (payload);
        }
    }

    static constexpr std::size_t maximumEntries = 16384;

    const std::uint8_t* bytes;
    std::size_t end;
    std::size_t position = 0;
    std::size_t propertiesSeen = 0;
    std::size_t childrenSeen = 0;
    int maxDepth;
};
} // namespace

bool isCompleteValueTreeStream (const void* data, std::size_t numBytes, int maxDepth)
{
    if (data == nullptr || numBytes == 0)
        return false;

    return StreamWalker (data, numBytes, maxDepth).tree (0);
}
} // namespace kvl
