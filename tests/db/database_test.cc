#include <gtest/gtest.h>

#include "db/database.h"
#include "support/test_app.h"

TEST(Database, NewFileHasServicesAndAdmin) {
  TestApp t;
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM services"), "12");
  EXPECT_EQ(t.scalar("SELECT name FROM services WHERE id = 0"), "Boshqa (Maxsus)");
  EXPECT_EQ(t.scalar("SELECT username || '/' || role FROM users"), "admin/admin");
}
