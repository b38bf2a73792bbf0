#include "pg_environment.hpp"

namespace talvori::test {
namespace {

PgServer* the_server = nullptr;

}  // namespace

void PgServerEnvironment::SetUp() {
    the_server = new PgServer();
}

void PgServerEnvironment::TearDown() {
    delete the_server;
    the_server = nullptr;
}

PgServer& pg_server() {
    return *the_server;
}

}  // namespace talvori::test
