#pragma once

// Test and benchmark binaries open editors, and the first editor's footer starts the update
// check: such a binary may only run when the build's update server is a loopback address, so
// that nothing it runs ever reaches out of the machine (tools/test.sh configures the build so).

#include <BuildIdentity.h>

#include <cstdio>
#include <cstring>

inline bool updateServerIsLoopback()
{
    const char* host = kvl::build::updateServerHost;

    if (std::strcmp (host, "localhost") == 0)
        return true;

    int a = 0, b = 0, c = 0, d = 0;
    char rest = 0;
    return std::sscanf (host, "%d.%d.%d.%d%c", &a, &b, &c, &d, &rest) == 4 && a == 127
           && b >= 0 && b < 256 && c >= 0 && c < 256 && d >= 0 && d < 256;
}

/** False, with a message on stderr, when the build's update server is not a loopback address. */
inline bool checkUpdateServerIsLoopback()
{
    if (updateServerIsLoopback())
        return true;

    std::fprintf (stderr,
                  "This build's update server is %s://%s: tests and benchmarks run only against a loopback "
                  "one. Configure with -DDRELLIN_UPDATE_SERVER=http://127.0.0.1:9 (tools/test.sh does).\n",
                  kvl::build::updateServerScheme, kvl::build::updateServerHost);
    return false;
}
