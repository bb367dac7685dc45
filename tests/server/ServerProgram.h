#pragma once
// The idlerig-devserver program run as a child process by the tests, with its stdout and stderr read
// through one pipe.

#include <chrono>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace idlerig::devserver::test {

// A child process with its stdout and stderr read through one pipe.
class Program {
public:
    explicit Program(std::vector<std::string> args, std::vector<std::string> env = {}) {
        int pipeEnds[2];
        // Close-on-exec, so that another child started meanwhile does not hold this one's pipe open.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        _pid = fork();
        if (_pid == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            dup2(pipeEnds[1], STDERR_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            for (const auto& entry : env)
                putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> argv;
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        _out = pipeEnds[0];
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (_pid > 0 && !_status) {
            kill(_pid, SIGKILL);
            Wait();
        }
        close(_out);
    }

    // Reads output until it contains `text` or the process ends or `seconds` pass.
    bool WaitForOutput(const std::string& text, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (_output.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                return _output.find(text) != std::string::npos;
        }
        return true;
    }

    void Signal(int signal) { kill(_pid, signal); }
    pid_t Pid() const { return _pid; }

    int Wait() {
        while (ReadSome(-1)) {
        }
        if (!_status) {
            int status = 0;
            waitpid(_pid, &status, 0);
            _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return *_status;
    }

    const std::string& Output() const { return _output; }

private:
    bool ReadSome(int timeoutMs) {
        pollfd fd{_out, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(_out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        _output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    std::string _output;
    std::optional<int> _status;
};

} // namespace idlerig::devserver::test
