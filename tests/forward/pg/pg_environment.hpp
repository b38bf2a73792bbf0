#pragma once
// One private PostgreSQL server per test binary: started before the first test, stopped after
// the last; each test makes a database of its own on it.
#include <gtest/gtest.h>

#include "pg_server.hpp"

namespace talvori::test {

class PgServerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;
};

// The running server of this binary (PgServerEnvironment must be registered).
PgServer& pg_server();

}  // namespace talvori::test
