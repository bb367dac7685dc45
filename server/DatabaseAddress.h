#pragma once
// Where the server keeps its data, as given to --db: a SQLite file path, or a PostgreSQL address
// (postgresql://[user[:password]@][host][:port][/dbname][?name=value&...], or postgres://...). An
// address may carry a password, and libpq also takes one from $PGPASSWORD; neither is ever shown:
// every place that prints an address prints MaskedAddress(), and every message that may quote one
// (a refused connection, a malformed address) goes through WithoutSecrets().

#include <string>
#include <string_view>

namespace idlerig::devserver {

bool IsPostgresAddress(std::string_view address);

// The address with the password of its user part and the value of every secret parameter
// (password=, sslpassword=, in any case) replaced by ****;
// a file path is returned as it is.
std::string MaskedAddress(std::string_view address);

// `text` with every secret of `address` (its passwords as written and decoded, and $PGPASSWORD)
// replaced by ****.
std::string WithoutSecrets(std::string text, std::string_view address);

// Overwrites, in place, every secret of `address` found in the NUL-terminated `text` with '*' (the
// program's own arguments, so that the process list does not show them).
void MaskSecretsInPlace(char* text, std::string_view address);

} // namespace idlerig::devserver
