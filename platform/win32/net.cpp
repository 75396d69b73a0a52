#include "platform/net.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "platform/detail/unique_resource.h"

namespace platform::net {

namespace {

// Winsock is started once for the life of the process.
bool WinsockReady() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

using Socket = UniqueResource<CloseWith<SOCKET, closesocket, INVALID_SOCKET>>;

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
  const auto ms = std::clamp<long long>(limit.count(), 0, 1 << 30);
  timeval timeout{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
  if (select(0, nullptr, &writable, &failed, &timeout) <= 0) return false;
  return FD_ISSET(socket.get(), &writable) != 0;
}

}  // namespace

bool CanConnect(const std::string& host, uint16_t port, std::chrono::milliseconds limit) {
  if (!WinsockReady()) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (addrinfo* address = found; address != nullptr && !connected; address = address->ai_next) {
    connected = ConnectWithin(*address, limit);
  }
  freeaddrinfo(found);
  return connected;
}

struct Listener::Impl {
  Socket socket;
  uint16_t port = 0;
};

std::optional<Listener> Listener::Open(const std::string& host, uint16_t port) {
  if (!WinsockReady()) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return std::nullopt;
  Socket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!socket) return std::nullopt;
  // Keep the port ours alone while we listen.
  const BOOL exclusive = TRUE;
  setsockopt(socket.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof(exclusive));
  if (bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return std::nullopt;
  if (listen(socket.get(), SOMAXCONN) != 0) return std::nullopt;
  int size = sizeof(address);
  if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->socket = std::move(socket);
  impl->port = ntohs(address.sin_port);
  return Listener(std::move(impl));
}

Listener::Listener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Listener::Listener(Listener&&) noexcept = default;
Listener& Listener::operator=(Listener&&) noexcept = default;
Listener::~Listener() = default;

uint16_t Listener::Port() const { return impl_->port; }

bool Listener::AcceptAndClose() {
  const Socket peer(accept(impl_->socket.get(), nullptr, nullptr));
  return static_cast<bool>(peer);
}

}  // namespace platform::net
