/*
 * Answers HTTP requests on the loopback address with one fixed reply, so that tests can exercise a
 * client without a real network. The constructor binds and listens before it starts the thread, so
 * clients can connect as soon as the object exists. That thread takes one connection at a time: it
 * reads up to the blank line after the headers, stores the request line, counts the request, then
 * replies or stalls. Its waits are short steps that check the stopping flag, which lets the
 * destructor join the thread before it closes the listener.
 */
#include "TestHttpServer.h"

#if defined (_WIN32)
 #include <winsock2.h>
 #include <ws2tcpip.h>
#else
 #include <arpa/inet.h>
 #include <netinet/in.h>
 #include <poll.h>
 #include <sys/socket.h>
 #include <unistd.h>
#endif

#include <chrono>
#include <stdexcept>

namespace kvl::test
{
namespace
{
// The few socket calls that differ between Windows sockets and POSIX ones.
#if defined (_WIN32)
using SocketLength = int;
constexpr int sendFlags = 0;

// Failure is turned into -1, so that callers can test for a negative value on both platforms.
TestHttpServer::Socket openSocket()
{
    // Windows sockets need starting once per process; the tests never stop them.
    static const bool started = []
    {
        WSADATA data;
        return ::WSAStartup (MAKEWORD (2, 2), &data) == 0;
    }();

    if (! started)
        return -1;

    const auto s = ::socket (AF_INET, SOCK_STREAM, 0);
    return s == INVALID_SOCKET ? -1 : static_cast<TestHttpServer::Socket> (s);
}

void closeSocket (TestHttpServer::Socket s) { ::closesocket (static_cast<SOCKET> (s)); }

TestHttpServer::Socket acceptConnection (TestHttpServer::Socket listener)
{
    const auto s = ::accept (static_cast<SOCKET> (listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? -1 : static_cast<TestHttpServer::Socket> (s);
}

int pollOne (TestHttpServer::Socket s, int timeoutMs)
{
    WSAPOLLFD entry { static_cast<SOCKET> (s), POLLRDNORM, 0 };
    return ::WSAPoll (&entry, 1, timeoutMs);
}
#else
using SocketLength = socklen_t;
// Without this flag, sending to a client that has hung up would raise SIGPIPE and end the whole
// test process; with it, send just fails.
constexpr int sendFlags = MSG_NOSIGNAL;

// Close-on-exec keeps child processes from inheriting the socket and holding the port open.
TestHttpServer::Socket openSocket() { return ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

void closeSocket (TestHttpServer::Socket s) { ::close (s); }

TestHttpServer::Socket acceptConnection (TestHttpServer::Socket listener)
{
    // The flag is given again because an accepted socket does not take it over from the listener.
    return ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
}

int pollOne (TestHttpServer::Socket s, int timeoutMs)
{
    pollfd entry { static_cast<int> (s), POLLIN, 0 };
    return ::poll (&entry, 1, timeoutMs);
}
#endif

// Port 0 lets the system choose a free port; getsockname then reads the real one, which is written
// back to boundPort. On failure the socket is closed before the throw, so nothing leaks.
TestHttpServer::Socket bindLoopback (int& boundPort)
{
    const auto fd = openSocket();

    if (fd < 0)
        throw std::runtime_error ("socket failed");

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons (static_cast<uint16_t> (boundPort));

    SocketLength length = sizeof (address);

    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        closeSocket (fd);
        throw std::runtime_error ("bind failed on port " + std::to_string (boundPort));
    }

    boundPort = ntohs (address.sin_port);
    return fd;
}

const char* reasonFor (int status)
{
    return status >= 200 && status < 300 ? "OK" : "Error";
}
} // namespace

TestHttpServer::TestHttpServer (Reply replyToSend, int portToUse)
    : reply (std::move (replyToSend)),
      port (portToUse)
{
    listener = bindLoopback (port);

    if (::listen (listener, 8) != 0)
    {
        // The destructor does not run when a constructor throws, so the listener is closed by
        // hand.
        closeSocket (listener);
        throw std::runtime_error ("listen failed");
    }

    thread = std::thread ([this] { serve(); });
}

TestHttpServer::~TestHttpServer()
{
    // The order matters: the thread may still be polling the listener, so it is closed only after
    // the join.
    stopping = true;
    thread.join();
    closeSocket (listener);
}

juce::URL TestHttpServer::getUpdateUrl() const
{
    return juce::URL ("http://127.0.0.1:" + juce::String (port) + "/latestversions/drellin");
}

std::string TestHttpServer::getLastRequestLine() const
{
    const std::lock_guard<std::mutex> lock (requestLineLock);
    return lastRequestLine;
}

// Returns true once at least count requests have arrived. The request line is stored before the
// count goes up, so it can be read as soon as this returns.
bool TestHttpServer::waitForRequests (int count, int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (requestCount.load() < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}

// Binds a port chosen by the system and releases it without ever listening, so connections to it
// are refused for as long as nothing else takes it.
int TestHttpServer::unusedPort()
{
    int unused = 0;
    closeSocket (bindLoopback (unused));
    return unused;
}

// Waits in short steps, so that the server notices when it is asked to stop.
bool TestHttpServer::waitReadable (Socket fd) const
{
    while (! stopping.load())
    {
        // The 10 ms step limits how long the destructor waits for an idle thread.
        if (pollOne (fd, 10) > 0)
            return true;
    }

    return false;
}

void TestHttpServer::serve()
{
    while (waitReadable (listener))
    {
        const auto connection = acceptConnection (listener);

        if (connection >= 0)
        {
            handle (connection);
            closeSocket (connection);
        }
    }
}

void TestHttpServer::handle (Socket connection)
{
    std::string request;

    // The whole text is searched each time, because the blank line may be split between two reads.
    while (request.find ("\r\n\r\n") == std::string::npos)
    {
        char buffer[1024];

        if (! waitReadable (connection))
            return;

        const auto received = ::recv (connection, buffer, static_cast<int> (sizeof (buffer)), 0);

        // Zero means that the client closed the connection, a negative value an error; such a
        // partial request is not counted.
        if (received <= 0)
            return;

        request.append (buffer, (size_t) received);
    }

    {
        const std::lock_guard<std::mutex> lock (requestLineLock);
        lastRequestLine = request.substr (0, request.find ("\r\n"));
    }

    ++requestCount;

    if (reply.stallBeforeHeaders)
    {
        while (! stopping.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        return;
    }

    const auto headers = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonFor (reply.status)
                         + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string (reply.body.size())
                         + "\r\nConnection: close\r\n\r\n";

    if (! sendAll (connection, headers))
        return;

    // The client has been promised body.size() bytes and gets none until the server is destroyed.
    if (reply.stallAfterHeaders)
    {
        while (! stopping.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        return;
    }

    sendAll (connection, reply.body);
}

// A single send may take only part of the data, so it loops from the first unsent byte. False
// means a failed send or a stop before the end.
bool TestHttpServer::sendAll (Socket connection, const std::string& data) const
{
    size_t sent = 0;

    while (sent < data.size() && ! stopping.load())
    {
        const auto result = ::send (connection, data.data() + sent, static_cast<int> (data.size() - sent), sendFlags);

        if (result <= 0)
            return false;

        sent += (size_t) result;
    }

    return sent == data.size();
}
} // namespace kvl::test
