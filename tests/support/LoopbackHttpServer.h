// A tiny HTTP/1.1 server on 127.0.0.1 (a free port) in a thread of its own,
// for tests and benchmarks of the HTTP client. One request per connection;
// the answer is chosen by the request path:
//   /drop          closes the connection without an answer
//   /slow          "Content-Length: 6000", the body in three pieces 60 ms apart
//   /echo          200 with the request body as the body
//   /status/N      status N, body "status N"
//   /size/N        200 with N bytes of 'x'
//   anything else  200, "Content-Type: text/plain", "X-Test: one", "X-Test: two", body "hello"
// Every request is recorded (method, path, header lines, body).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
public:
    struct Request {
        std::string method, path, headers, body;
    };

    LoopbackHttpServer() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 256);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // "/slow" sends its body in three pieces, each only once the test has let
    // it go (or after five seconds), so a client that reports progress can be
    // seen between pieces however slowly the test's thread is scheduled.
    void ReleaseSlowPiece() { ++m_slowReleased; }
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    struct Connection {
        int fd;
        std::string in;
    };

    void Serve() {
        std::vector<Connection> connections;
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Connection& c : connections) fds.push_back({c.fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int fd = accept(m_listen, nullptr, nullptr);
                if (fd >= 0) connections.push_back({fd, ""});
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Connection& c = connections[i - 1];
                char buffer[65536];
                const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    close(c.fd);
                    c.fd = -1;
                    continue;
                }
                c.in.append(buffer, size_t(n));
                if (Complete(c.in)) {
                    Answer(c.fd, c.in);
                    close(c.fd);
                    c.fd = -1;
                }
            }
            std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
        }
        for (const Connection& c : connections) close(c.fd);
    }

    static size_t BodyLength(const std::string& head) {
        const size_t at = head.find("\r\nContent-Length: ");
        return at == std::string::npos ? 0 : size_t(std::stoul(head.substr(at + 18)));
    }
    static bool Complete(const std::string& in) {
        const size_t end = in.find("\r\n\r\n");
        return end != std::string::npos && in.size() >= end + 4 + BodyLength(in.substr(0, end + 2));
    }

    static void Send(int fd, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }

    void Answer(int fd, const std::string& in) {
        const size_t end = in.find("\r\n\r\n");
        Request request;
        const std::string head = in.substr(0, end + 2);
        const size_t space = head.find(' ');
        request.method = head.substr(0, space);
        request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        request.headers = head.substr(head.find("\r\n") + 2);
        request.body = in.substr(end + 4, BodyLength(head));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        const std::string& path = request.path;
        if (path == "/drop") return;
        if (path == "/slow") {
            Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 6000\r\nConnection: close\r\n\r\n");
            for (int piece = 0; piece < 3; ++piece) {
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (m_slowReleased <= piece && !m_stop && std::chrono::steady_clock::now() < limit)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Send(fd, std::string(2000, char('a' + piece)));
            }
            return;
        }
        int status = 200;
        std::string body = "hello", extra = "Content-Type: text/plain\r\nX-Test: one\r\nX-Test: two\r\n";
        if (path == "/echo") {
            body = request.body;
            extra.clear();
        } else if (path.rfind("/status/", 0) == 0) {
            status = std::stoi(path.substr(8));
            body = "status " + std::to_string(status);
            extra.clear();
        } else if (path.rfind("/size/", 0) == 0) {
            body.assign(std::stoul(path.substr(6)), 'x');
            extra.clear();
        }
        Send(fd, "HTTP/1.1 " + std::to_string(status) + " X\r\n" + extra + "Content-Length: " +
                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_slowReleased{0};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Request> m_requests;
};
