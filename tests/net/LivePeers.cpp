/*
 * Runs the peers that network tests reach over real loopback sockets. The development server is a
 * child process: its constructor writes a patched configuration if given one, spawns the program
 * with its output sent to a log, and polls that log for the port. Admin commands are further
 * children on the same configuration and database. The stub server runs on a thread of the test
 * process, and the last peer listens on a socket whose queue it fills itself. A constructor that
 * returns has set the port that BaseAddress() uses.
 */
#include "LivePeers.h"
#include "TestPaths.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace idlerig::testing {
namespace {

// The process id and a random number in the name keep test programs that run at the same time out
// of each other's folders.
std::filesystem::path MakeTempFolder(const char* prefix) {
    std::random_device random;
    auto folder = std::filesystem::temp_directory_path() /
                  (std::string(prefix) + std::to_string(::getpid()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

int Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC empties the file at each start, so a second Admin() call does not read the output of
    // the first.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: descriptor 1 must already point at the file
    // when 2 becomes its copy, or error output would go elsewhere.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // These pointers lead into the strings of arguments, which must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno.
    if (rc != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    return pid;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

#ifdef IDLERIG_HAS_DEVSERVER
DevServerProcess::DevServerProcess(const nlohmann::json& configPatch)
    : _folder(MakeTempFolder("idlerig_net_devserver_")),
      _config(std::filesystem::path(idlerig::SourceDir()) / "server" / "devserver.json") {
    if (!configPatch.is_null()) {
        // In a merge patch a null value removes its key, so a key of the shipped file may be gone
        // afterwards; hence the default and the contains() checks below.
        auto config = nlohmann::json::parse(ReadFile(_config));
        config.merge_patch(configPatch);
        // Paths in the configuration are relative to its file: make them absolute for the copy.
        const auto source = _config.parent_path();
        // Joining with an absolute path yields that path alone, so a patch may also name an
        // absolute folder.
        config["assets_dir"] = (source / config.value("assets_dir", "assets")).string();
        if (config.contains("game_config") && config["game_config"].contains("path"))
            config["game_config"]["path"] =
                (source / config["game_config"]["path"].get<std::string>()).string();
        _config = _folder / "devserver.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server is spawned.
        std::ofstream(_config) << config.dump(2);
    }
    auto arguments = CommonArguments();
    arguments.insert(arguments.end(), {"--host", "127.0.0.1", "--port", "0", "--log-level", "info"});
    auto log = _folder / "server.log";
    _pid = Spawn(arguments, log);
    // The server names its port once it accepts requests.
    const std::string listening = "listening on http://127.0.0.1:";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        auto text = ReadFile(log);
        if (auto at = text.find(listening); at != std::string::npos) {
            auto digits = at + listening.size();
            auto end = text.find_first_not_of("0123456789", digits);
            // The log may be read in the middle of a write. With port 54321, a text ending in
            // "5432" would parse as a wrong port, so the number counts once a non-digit follows
            // it.
            if (end != std::string::npos && end > digits) {
                _port = std::stoi(text.substr(digits, end - digits));
                return;
            }
        }
        int status = 0;
        // With WNOHANG this returns 0 while the child runs and its id once it has ended, so an
        // early exit is reported at once with its log instead of after 20 seconds.
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            throw std::runtime_error("the development server stopped: " + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("the development server did not start: " + ReadFile(log));
}

std::vector<std::string> DevServerProcess::CommonArguments() const {
    return {idlerig::DevServerProgram(), "--config", _config.string(), "--db",
            (_folder / "game.sqlite").string()};
}

std::string DevServerProcess::Admin(const std::vector<std::string>& arguments) const {
    auto all = CommonArguments();
    all.push_back("admin");
    all.insert(all.end(), arguments.begin(), arguments.end());
    auto output = _folder / "admin.out";
    int pid = Spawn(all, output);
    int status = 0;
    ::waitpid(pid, &status, 0);
    auto text = ReadFile(output);
    // The exit status has a meaning just for a normal exit, so that is tested first; a command
    // ended by a signal fails too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("admin command failed: " + text);
    return text;
}
#else
DevServerProcess::DevServerProcess(const nlohmann::json&) {
    throw std::runtime_error("built without the development server");
}
std::vector<std::string> DevServerProcess::CommonArguments() const {
    return {};
}
std::string DevServerProcess::Admin(const std::vector<std::string>&) const {
    return {};
}
#endif

DevServerProcess::~DevServerProcess() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        // Waiting reaps the child and makes sure it has stopped using the folder before that is
        // removed.
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

StubServer::StubServer(const std::function<void(httplib::Server&)>& routes) {
    routes(_server);
    // Binding here, before the thread starts, makes the port known without any exchange between
    // threads.
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    // stop() acts on a running server, so an object destroyed before the loop began could wait in
    // join() for ever.
    while (!_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StubServer::~StubServer() {
    _server.stop();
    _thread.join();
}

UnacceptingSocket::UnacceptingSocket() {
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname() below writes the chosen port back into address,
    // which the fillers then connect to.
    address.sin_port = 0;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listener, 0) != 0)
        throw std::runtime_error("cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    // Fill the accept queue; further connection attempts then go unanswered.
    for (int i = 0; i < 8; ++i) {
        // Non-blocking, because a connect() that finds the queue full would otherwise hang here.
        // Its result does not matter: established or pending, the attempt serves its purpose while
        // the descriptor stays open in _fillers.
        int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        _fillers.push_back(filler);
    }
}

UnacceptingSocket::~UnacceptingSocket() {
    for (int filler : _fillers)
        ::close(filler);
    ::close(_listener);
}

} // namespace idlerig::testing
