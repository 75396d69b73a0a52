#include <gtest/gtest.h>

#include "messages/display.h"
#include "messages/msgtable.h"
#include "tests/support/testsupport.h"

TEST(MessageTable, HasEveryNumberInOrderAndEndRecord) {
  for (int i = 0; i < kMessageTableCount - 1; ++i) {
    EXPECT_EQ(qx_message_table[i].number, i + 1);
    EXPECT_NE(qx_message_table[i].text, nullptr);
  }
  EXPECT_EQ(qx_message_table[kMessageTableCount - 1].number, 0);
  EXPECT_EQ(qx_message_table[kMessageTableCount - 1].text, nullptr);
}
