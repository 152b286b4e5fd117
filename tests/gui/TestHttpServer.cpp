#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kvl::test
{
namespace
{
int bindLoopback (int& boundPort)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        throw std::runtime_error ("socket failed");

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    socklen_t length = sizeof (address);

    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("bind failed");
    }

    boundPort = ntohs (address.sin_port);
    return fd;
}

const char* reasonFor (int status)
{
    return status >= 200 && status < 300 ? "OK" : "Error";
}
} // namespace

TestHttpServer::TestHttpServer (Reply replyToSend)
    : reply (std::move (replyToSend))
{
    listener = bindLoopback (port);

    if (::listen (listener, 8) != 0)
    {
        ::close (listener);
        throw std::runtime_error ("listen failed");
    }

    thread = std::thread ([this] { serve(); });
}

TestHttpServer::~TestHttpServer()
{
    stopping = true;
    thread.join();
    ::close (listener);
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

int TestHttpServer::unusedPort()
{
    int unused = 0;
    ::close (bindLoopback (unused));
    return unused;
}

// Waits in short steps, so that the server notices when it is asked to stop.
bool TestHttpServer::waitReadable (int fd) const
{
    while (! stopping.load())
    {
        pollfd entry { fd, POLLIN, 0 };

        if (::poll (&entry, 1, 10) > 0)
            return true;
    }

    return false;
}

void TestHttpServer::serve()
{
    while (waitReadable (listener))
    {
        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection >= 0)
        {
            handle (connection);
            ::close (connection);
        }
    }
}

void TestHttpServer::handle (int connection)
{
    std::string request;

    while (request.find ("\r\n\r\n") == std::string::npos)
    {
        char buffer[1024];

        if (! waitReadable (connection))
            return;

        const auto received = ::recv (connection, buffer, sizeof (buffer), 0);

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

    if (reply.stallAfterHeaders)
    {
        while (! stopping.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        return;
    }

    sendAll (connection, reply.body);
}

bool TestHttpServer::sendAll (int connection, const std::string& data) const
{
    size_t sent = 0;

    while (sent < data.size() && ! stopping.load())
    {
        const auto result = ::send (connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);

        if (result <= 0)
            return false;

        sent += (size_t) result;
    }

    return sent == data.size();
}
} // namespace kvl::test
