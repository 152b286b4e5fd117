// The named-resource table: "drag" found by its name's hash with its 45 bytes of path data,
// and the file-name lookup, which compares the whole name.

#include "resources/DrellinResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The hits and misses share one table. A wrong letter case, a trailing space, a missing letter, an
// empty name and a null name must all come back as null.
TEST (NamedResources, FindResourceComparesTheNamesHash)
{
    const struct
    {
        const char* name;
        // The third byte is one lower than 'a' and the fourth 31 higher than 'g', which cancels
        // out in a hash that multiplies by 31 at each character: 97 × 31 + 103 and 96 × 31 + 134
        // both give 3110.
        bool found;
    } cases[] = {
        { "drag", true }, { "dr`\x86", true }, // the same hash: only the hash is compared
        { "Drag", false }, { "drag ", false }, { "", false }, { nullptr, false }, { "dra", false },
    };

    for (const auto& c : cases)
    {
        // Starts at -1 so that the 0 expected on a miss must have been written by findResource.
        int size = -1;
        const char* data = DrellinResources::findResource (c.name, size);
        const std::string name = c.name != nullptr ? c.name : "(null)";

        if (c.found)
        {
            // Has to be an ASSERT: the lines below read through the pointer.
            ASSERT_NE (data, nullptr) << name;
            EXPECT_EQ (size, 45) << name;
            EXPECT_EQ (std::string (data, (size_t) size), "M 24,14 15,23 6,14 H 24 M 6,12 15,3 24,12 H 6");
            EXPECT_EQ (data[size], '\0') << "usable as a C string";
        }
        else
        {
            EXPECT_EQ (data, nullptr) << name;
            EXPECT_EQ (size, 0) << name;
        }
    }
}

TEST (NamedResources, DragIsTheSameDataUnderItsOwnName)
{
    int size = 0;
    // Compares addresses, so the lookup must return the array itself and not a copy of it.
    EXPECT_EQ (DrellinResources::findResource ("drag", size), DrellinResources::drag);
    EXPECT_EQ (DrellinResources::dragSize, 45);
    EXPECT_EQ (std::strlen (DrellinResources::drag), 45u);
}

TEST (NamedResources, FileNameLookupNeedsTheExactName)
{
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        { "drag", "drag" }, { "Drag", nullptr }, { "drag2", nullptr }, { "", nullptr }, { nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        const char* result = DrellinResources::findResourceFileName (c.name);

        if (c.fileName == nullptr)
            EXPECT_EQ (result, nullptr) << (c.name != nullptr ? c.name : "(null)");
        else
            EXPECT_STREQ (result, c.fileName);
    }
}
} // namespace
