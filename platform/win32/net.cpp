// The Windows part of platform::net (common/net.cpp holds the rest).
#include <climits>

#include "platform/native/sockets.h"

namespace platform::net::detail {
namespace {

// Winsock counts bytes in an int.
int Chunk(std::size_t size) { return static_cast<int>(size > INT_MAX ? INT_MAX : size); }

}  // namespace

// Winsock is started once for the life of the process.
bool NetworkReady() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

unique_socket ConnectWithin(const addrinfo& address, std::chrono::milliseconds limit) {
  unique_socket socket(::socket(address.ai_family, address.ai_socktype, address.ai_protocol));
  if (!socket) return socket;
  u_long nonBlocking = 1;
  if (ioctlsocket(socket.get(), FIONBIO, &nonBlocking) != 0) return unique_socket();
  if (connect(socket.get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return socket;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return unique_socket();
  // A connection that failed shows in the failed set, not as writable.
  if (!WaitReady(socket, Readiness::Writable, limit)) return unique_socket();
  return socket;
}

bool WaitReady(const unique_socket& socket, Readiness readiness, std::chrono::milliseconds limit) {
  fd_set ready, failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(socket.get(), &ready);
  FD_SET(socket.get(), &failed);
  const long long ms = WaitMilliseconds(limit);
  timeval timeout{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
  fd_set* readable = readiness == Readiness::Readable ? &ready : nullptr;
  fd_set* writable = readiness == Readiness::Writable ? &ready : nullptr;
  if (select(0, readable, writable, &failed, &timeout) <= 0) return false;
  return FD_ISSET(socket.get(), &ready) != 0;
}

long SendSome(const unique_socket& socket, const char* data, std::size_t size) {
  return send(socket.get(), data, Chunk(size), 0);
}

long ReceiveSome(const unique_socket& socket, char* buffer, std::size_t size) {
  return recv(socket.get(), buffer, Chunk(size), 0);
}

bool EndSending(const unique_socket& socket) { return shutdown(socket.get(), SD_SEND) == 0; }

unique_socket OpenListeningSocket() {
  unique_socket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!socket) return socket;
  // Keep the port ours alone while we listen.
  const BOOL exclusive = TRUE;
  setsockopt(socket.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof(exclusive));
  return socket;
}

unique_socket Accept(const unique_socket& listening) {
  return unique_socket(accept(listening.get(), nullptr, nullptr));
}

}  // namespace platform::net::detail
