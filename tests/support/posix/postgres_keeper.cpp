// Keeps a PostgreSQL server of its own for programs that cannot start one,
// such as the Windows suites under Wine: starts it listening on 127.0.0.1
// with a password, prints the superuser's URL of the "postgres" database on
// one line, and stops the server and removes its folder when its standard
// input ends.
//   postgres_keeper [--durable]
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "support/postgres_server.h"

int main(int argc, char** argv) {
    testsupport::PostgresServer::Options options;
    options.tcp = true;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--durable") == 0) {
            options.durable = true;
        } else {
            std::cerr << "usage: postgres_keeper [--durable]\n";
            return 64;
        }
    }
    testsupport::PostgresServer server(options);
    if (!server.Problem().empty()) {
        std::cerr << "postgres_keeper: " << server.Problem() << "\n";
        std::cout << "\n" << std::flush;  // a reader waiting for the line gets an empty one
        return server.Missing().empty() ? 1 : 69;
    }
    std::cout << server.Url("postgres") << "\n" << std::flush;
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
