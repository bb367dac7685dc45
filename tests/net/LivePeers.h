#pragma once
// Real peers for the client on loopback: the development server started as a process on a free
// port with a database of its own, a small scripted HTTP server, and a socket that never accepts
// (its queue is full, so connecting to it times out). Each ends with its object.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace idlerig::testing {

class DevServerProcess {
public:
    // configPatch: merged into the shipped configuration (a JSON merge patch), e.g. a steady price.
    // Throws std::runtime_error when the server does not come up.
    explicit DevServerProcess(const nlohmann::json& configPatch = nullptr);
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // Runs "idlerig-devserver admin <arguments>" on the same database; returns its output.
    std::string Admin(const std::vector<std::string>& arguments) const;

private:
    std::vector<std::string> CommonArguments() const;

    std::filesystem::path _folder;
    std::filesystem::path _config;
    int _pid = -1;
    int _port = 0;
};

class StubServer {
public:
    explicit StubServer(const std::function<void(httplib::Server&)>& routes);
    ~StubServer();
    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
};

class UnacceptingSocket {
public:
    UnacceptingSocket();
    ~UnacceptingSocket();
    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    int _listener = -1;
    std::vector<int> _fillers;
    int _port = 0;
};

} // namespace idlerig::testing
