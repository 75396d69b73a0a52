// The system's sockets as platform::net uses them. The resolver and the
// socket calls have the same names and layout on both systems; only their
// headers, the socket handle's type and a few calls differ, and those few are
// the native part below.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstddef>

#include "platform/unique_resource.h"

namespace platform::net::detail {

#ifdef _WIN32
struct SocketTraits {
  using Type = SOCKET;
  static Type Invalid() noexcept { return INVALID_SOCKET; }
  static bool IsValid(Type socket) noexcept { return socket != INVALID_SOCKET; }
  static void Close(Type socket) noexcept { closesocket(socket); }
};
#else
// A socket is a file descriptor here: -1 for none, closed by close().
using SocketTraits = CloseWith<int, ::close, -1>;
#endif
using unique_socket = UniqueResource<SocketTraits>;
using unique_addrinfo = UniqueResource<CloseWith<addrinfo*, freeaddrinfo>>;

// The native part.
// Whether sockets can be used at all (Windows starts its socket library once).
bool NetworkReady();
// Starts a connection without blocking and waits for it up to the limit; the
// connected socket (left non-blocking), or an invalid one.
unique_socket ConnectWithin(const addrinfo& address, std::chrono::milliseconds limit);
enum class Readiness { Readable, Writable };
// Waits up to the limit until the socket can be read (data or the peer's end)
// or written; also true when it failed, which the next call then reports.
bool WaitReady(const unique_socket& socket, Readiness readiness, std::chrono::milliseconds limit);
// One send or recv call: the count of bytes moved, 0 when the peer ended its
// side (receiving only), negative on failure. Sending to a peer that has gone
// fails instead of ending the process.
long SendSome(const unique_socket& socket, const char* data, std::size_t size);
long ReceiveSome(const unique_socket& socket, char* buffer, std::size_t size);
// Tells the peer that nothing more will be sent.
bool EndSending(const unique_socket& socket);
// A TCP socket over IPv4 that keeps its port while it listens.
unique_socket OpenListeningSocket();
// The next connection on a listening socket.
unique_socket Accept(const unique_socket& listening);

// The limit as the system's wait calls take it: whole milliseconds, never
// negative, and small enough for any of them.
inline long long WaitMilliseconds(std::chrono::milliseconds limit) {
  const long long ms = limit.count();
  return ms < 0 ? 0 : (ms > (1LL << 30) ? (1LL << 30) : ms);
}

}  // namespace platform::net::detail
