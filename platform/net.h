// Loopback TCP for the sandbox: the stand-in management server listens, the
// probe and the stand-in administration library connect.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::net {

// True when a TCP connection to host:port opens within the limit.
bool CanConnect(const std::string& host, uint16_t port, std::chrono::milliseconds limit);

// A listening socket; move-only, closed on destruction.
class Listener {
 public:
  // Listens on host:port; port 0 picks a free one. Empty optional on failure.
  static std::optional<Listener> Open(const std::string& host, uint16_t port);
  Listener(Listener&&) noexcept;
  Listener& operator=(Listener&&) noexcept;
  ~Listener();
  uint16_t Port() const;
  // Accepts one connection and closes it at once; false on failure.
  bool AcceptAndClose();

  struct Impl;

 private:
  explicit Listener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
