#pragma once
// A tiny HTTP/1.1 server for the tests, on 127.0.0.1 and a port the system picks. Each path
// answers as its route says: a reply, a redirect, a reply after a delay, an endless chunked body,
// a body that trickles, or headers too large. It serves one request per connection, at most
// `max_requests` in all, and stops by itself after `lifetime` or when destroyed.
//
//   HttpTestServer server({{"/a.txt", {.body = "hello"}}});
//   fetch.Start(server.Url("/a.txt"));

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace kest::testing {

struct HttpRoute {
  int status = 200;
  std::string content_type = "text/plain";
  std::string body;
  std::string location;                       // a redirect (status 302) to this address
  std::chrono::milliseconds delay{0};         // before anything is sent
  bool endless = false;                       // chunks of 64 KiB until the client goes
  std::chrono::milliseconds trickle{0};       // one byte of the body every this often
  std::size_t header_padding = 0;             // extra header bytes
};

class HttpTestServer {
 public:
  explicit HttpTestServer(std::map<std::string, HttpRoute> routes, int max_requests = 64,
                          std::chrono::seconds lifetime = std::chrono::seconds(60))
      : routes_(std::move(routes)), max_requests_(max_requests), deadline_(Clock::now() + lifetime) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ::close(listener_);
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HttpTestServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Requests() const { return requests_; }

 private:
  using Clock = std::chrono::steady_clock;

  bool Running() const { return !stop_ && Clock::now() < deadline_; }

  void Serve() {
    while (Running() && requests_ < max_requests_) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      ++requests_;
      Answer(client);
      ::close(client);
    }
  }

  // Reads the request head (at most 64 KiB) and answers its path.
  void Answer(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < (64 << 10) && Running()) {
      pollfd ready{client, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t start = request.find(' ');
    const std::size_t end = request.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) return;
    const auto route = routes_.find(request.substr(start + 1, end - start - 1));
    if (route == routes_.end()) {
      Send(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    const HttpRoute& r = route->second;
    for (const auto until = Clock::now() + r.delay; Clock::now() < until && Running();)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string head = "HTTP/1.1 " + std::to_string(r.location.empty() ? r.status : 302) + " Answer\r\n";
    head += "Content-Type: " + r.content_type + "\r\nConnection: close\r\n";
    if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
    for (std::size_t i = 0; i < r.header_padding; i += 1000) head += "X-Padding: " + std::string(980, 'x') + "\r\n";
    if (r.endless) {
      Send(client, head + "Transfer-Encoding: chunked\r\n\r\n");
      const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";
      for (int i = 0; i < 4096 && Running(); ++i)
        if (!Send(client, chunk)) return;
      return;
    }
    if (!Send(client, head + "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n")) return;
    if (r.trickle.count() == 0) {
      Send(client, r.body);
      return;
    }
    for (const char c : r.body) {
      if (!Running() || !Send(client, std::string(1, c))) return;
      std::this_thread::sleep_for(r.trickle);
    }
  }

  static bool Send(int client, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::map<std::string, HttpRoute> routes_;
  int max_requests_;
  Clock::time_point deadline_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound and closed again).
inline int RefusedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

}  // namespace kest::testing
