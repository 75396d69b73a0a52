// The Windows part of platform::net (common/net.cpp holds the rest).
#include "platform/detail/sockets.h"

namespace platform::net::detail {

// Winsock is started once for the life of the process.
bool NetworkReady() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

bool ConnectWithin(const addrinfo& address, std::chrono::milliseconds limit) {
  Socket socket(::socket(address.ai_family, address.ai_socktype, address.ai_protocol));
  if (!socket) return false;
  u_long nonBlocking = 1;
  if (ioctlsocket(socket.get(), FIONBIO, &nonBlocking) != 0) return false;
  if (connect(socket.get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return true;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket.get(), &writable);
  FD_SET(socket.get(), &failed);
  const long long ms = WaitMilliseconds(limit);
  timeval timeout{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
  if (select(0, nullptr, &writable, &failed, &timeout) <= 0) return false;
  return FD_ISSET(socket.get(), &writable) != 0;
}

Socket OpenListeningSocket() {
  Socket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!socket) return socket;
  // Keep the port ours alone while we listen.
  const BOOL exclusive = TRUE;
  setsockopt(socket.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof(exclusive));
  return socket;
}

Socket Accept(const Socket& listening) { return Socket(accept(listening.get(), nullptr, nullptr)); }

}  // namespace platform::net::detail
