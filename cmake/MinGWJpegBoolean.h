#pragma once

// Read before the framework's graphics module when it is built with MinGW-w64: the JPEG
// loader includes the system's jpeglib.h inside this namespace and uses the namespace's
// `boolean`, which jpeglib.h leaves to the Windows headers (rpcndr.h declares it globally as
// unsigned char). The same type, declared where the loader looks for it.
namespace juce
{
namespace jpeglibNamespace
{
typedef unsigned char boolean;
}
}
