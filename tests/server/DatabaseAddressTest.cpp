#include "server/DatabaseAddress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace idlerig::devserver {
namespace {

TEST(DatabaseAddressTest, APasswordIsMaskedWhereverTheAddressIsShown) {
    struct Case {
        const char* address;
        const char* shown;
    };
    const Case cases[] = {
        {"/var/lib/idlerig/dev:server@1.sqlite3", "/var/lib/idlerig/dev:server@1.sqlite3"},
        {"postgresql://game@db.example/idlerig", "postgresql://game@db.example/idlerig"},
        {"postgresql://game:s3cret@db.example:5432/idlerig",
         "postgresql://game:****@db.example:5432/idlerig"},
        {"postgres://game:p%40ss@db1,db2/idlerig?sslmode=require",
         "postgres://game:****@db1,db2/idlerig?sslmode=require"},
        {"postgresql:///idlerig?host=/run/pg&password=s3cret&user=game",
         "postgresql:///idlerig?host=/run/pg&password=****&user=game"},
        {"postgresql:///idlerig?pass%77ord=s3cret", "postgresql:///idlerig?pass%77ord=****"},
        // Every keyword libpq keeps secret, in any case.
        {"postgresql:///idlerig?sslmode=require&sslpassword=k3y&user=game",
         "postgresql:///idlerig?sslmode=require&sslpassword=****&user=game"},
        {"postgresql:///idlerig?PASSWORD=s3cret&SslPassword=k3y",
         "postgresql:///idlerig?PASSWORD=****&SslPassword=****"},
        {"postgresql:///idlerig?ssl%50assword=k3y", "postgresql:///idlerig?ssl%50assword=****"},
        // Malformed (an unescaped @ or / in the password): still all of it hidden.
        {"postgresql://game:p@ss@db/idlerig", "postgresql://game:****@db/idlerig"},
        {"postgresql://game:pa/ss@db/idlerig", "postgresql://game:****@db/idlerig"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskedAddress(c.address), c.shown) << c.address;
}

TEST(DatabaseAddressTest, MessagesQuotingAnAddressOrTheEnvironmentLoseTheirSecrets) {
    ::setenv("PGPASSWORD", "from-the-environment", 1);
    struct Case {
        const char* address;
        std::string message;
        const char* left;
    };
    const Case cases[] = {
        // What libpq says of malformed addresses: it quotes the part it could not read.
        {"postgresql://game:se%zzcret@db/idlerig", R"(invalid percent-encoded token: "se%zzcret")",
         R"(invalid percent-encoded token: "****")"},
        {"postgresql://game:pa/ss@db/idlerig", R"(invalid integer value "pa" for connection option "port")",
         R"(invalid integer value "****" for connection option "port")"},
        {"postgresql://game:p%40ss@db/idlerig", "password p@ss was refused", "password **** was refused"},
        {"postgresql:///idlerig?sslpassword=k3y-phrase", "could not decrypt the key with k3y-phrase",
         "could not decrypt the key with ****"},
        {"/tmp/devserver.sqlite3", "authentication with from-the-environment failed",
         "authentication with **** failed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutSecrets(c.message, c.address), c.left) << c.address;

    char arguments[] = "--db=postgresql://game:s3cret@db/idlerig";
    MaskSecretsInPlace(arguments, "postgresql://game:s3cret@db/idlerig");
    EXPECT_STREQ(arguments, "--db=postgresql://game:******@db/idlerig");
    char upper[] = "postgresql:///idlerig?host=/run/pg&PASSWORD=s3cret";
    MaskSecretsInPlace(upper, upper);
    EXPECT_STREQ(upper, "postgresql:///idlerig?host=/run/pg&PASSWORD=******");
    ::unsetenv("PGPASSWORD");
}

} // namespace
} // namespace idlerig::devserver
