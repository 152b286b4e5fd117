#pragma once

// The product's named resources, embedded at build time (resources/NamedResources.cmake).
namespace DrellinResources
{
/** The link button's icon: SVG path data, two triangles pointing up and down. */
extern const char* const drag;
constexpr int dragSize = 45;

/** The resource whose name hashes like the given one (h = 31 h + byte, unsigned 32-bit),
    with its size; null and a size of 0 for a null name or an unknown hash. */
const char* findResource (const char* resourceName, int& dataSizeInBytes);

/** The original file name of the resource of exactly this name, else null. */
const char* findResourceFileName (const char* resourceName);
} // namespace DrellinResources
