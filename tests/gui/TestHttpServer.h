#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace kvl::test
{
/** A small HTTP server on 127.0.0.1 (an ephemeral port) that answers every request with one
    fixed reply, or holds the connection without answering. It serves one connection at a time
    on its own thread, and records the request lines it received. */
class TestHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;

        /** Hold the connection without sending anything. */
        bool stallBeforeHeaders = false;

        /** Send the headers (announcing the body's length), then hold the connection. */
        bool stallAfterHeaders = false;
    };

    /** Listens on the given loopback port, or on an ephemeral one for 0. */
    explicit TestHttpServer (Reply replyToSend, int portToUse = 0);
    ~TestHttpServer();

    int getPort() const { return port; }

    /** The update check's address on this server. */
    juce::URL getUpdateUrl() const;

    int getRequestCount() const { return requestCount.load(); }
    std::string getLastRequestLine() const;

    /** Waits until at least `count` requests have arrived (their headers read). */
    bool waitForRequests (int count, int timeoutMs) const;

    /** A loopback port on which nothing listens (bound and closed again at once). */
    static int unusedPort();

    /** A socket: a file descriptor, or a Windows socket handle (wider than an int). */
    using Socket = std::intptr_t;

private:
    void serve();
    void handle (Socket connection);
    bool sendAll (Socket connection, const std::string& data) const;
    bool waitReadable (Socket fd) const;

    const Reply reply;
    Socket listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> requestCount { 0 };
    mutable std::mutex requestLineLock;
    std::string lastRequestLine;
    std::thread thread;
};
} // namespace kvl::test
