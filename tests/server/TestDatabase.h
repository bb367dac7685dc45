#pragma once
// The database a server test runs on. The test command runs the server's suite twice: on SQLite (a
// file in the test's own folder) and on PostgreSQL, where IDLERIG_TEST_POSTGRES_FILE names the file
// holding the address of a throw-away cluster that the command started (scripts/test-postgres); each
// test then gets a fresh database of its own on it, dropped at the end. A third run reaches that
// cluster through PgBouncer in transaction mode.

#include "server/PostgresConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace idlerig::devserver::test {

class TestDatabase {
public:
    static bool OnPostgres() {
        const char* file = std::getenv("IDLERIG_TEST_POSTGRES_FILE");
        return file && *file;
    }
    // The cluster is reached through PgBouncer in transaction mode (the address file's second line
    // says "transaction pooling"): the server must send its statements unnamed.
    static bool ThroughPooler() {
        if (!OnPostgres())
            return false;
        std::ifstream in(std::getenv("IDLERIG_TEST_POSTGRES_FILE"));
        std::string address, pooling;
        return std::getline(in, address) && std::getline(in, pooling) && pooling == "transaction pooling";
    }

    // The cluster's maintenance database (postgresql:///postgres?host=...&user=...).
    static std::string ClusterAddress() {
        std::ifstream in(std::getenv("IDLERIG_TEST_POSTGRES_FILE"));
        std::string address;
        if (!std::getline(in, address) || address.empty())
            throw std::runtime_error(
                "no address of the test PostgreSQL cluster in $IDLERIG_TEST_POSTGRES_FILE");
        return address;
    }

    // The address of database `name` on the test cluster.
    static std::string ClusterAddress(const std::string& name) {
        std::string address = ClusterAddress();
        const auto path = address.find("/postgres?");
        if (path == std::string::npos)
            throw std::runtime_error("unexpected test cluster address " + address);
        return address.replace(path + 1, 8, name);
    }

    explicit TestDatabase(const std::filesystem::path& folder) {
        if (!OnPostgres()) {
            _address = (folder / "devserver.sqlite3").string();
            return;
        }
        std::random_device random;
        _name = "idlerig_test_" + std::to_string(random()) + "_" + std::to_string(random());
        PostgresConnection(ClusterAddress()).Execute("CREATE DATABASE " + _name + " TEMPLATE template0");
        _address = ClusterAddress(_name);
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase() {
        if (_name.empty())
            return;
        try {
            PostgresConnection(ClusterAddress()).Execute("DROP DATABASE " + _name + " WITH (FORCE)");
        } catch (const std::exception& error) {
            ADD_FAILURE() << "could not drop the test database: " << error.what();
        }
    }

    const std::string& Address() const { return _address; }
    const std::string& Name() const { return _name; } // PostgreSQL only

private:
    std::string _name; // PostgreSQL only
    std::string _address;
};

} // namespace idlerig::devserver::test
