// The step model: errors recorded once per step, reported after it, Yes and No.
#include <gtest/gtest.h>

#include "errors.h"
#include "test_host.h"

#define STEP_BASE 90000

namespace {

void failing_step(int first, int second) {
  STEP(raise_error(first); raise_error(second));
}

TEST(StepModel, ReportsTheFirstErrorOfAStepAfterIt) {
  TestHost& h = install_test_host();
  failing_step(53, 62);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].title, "Unhandled Error #53");
  EXPECT_EQ(h.boxes[0].text,
            "Line: " + std::to_string(STEP_BASE + 12) + " (in main module)\nFile not found\nContinue?");
  EXPECT_FALSE(error_pending());
}

TEST(StepModel, NoEndsTheProgram) {
  TestHost& h = install_test_host();
  h.answers.push_back(false);
  EXPECT_TRUE(runs_until_stop([] { failing_step(258, 0); }));
  EXPECT_TRUE(h.stopped);
  EXPECT_EQ(h.error_numbers(), std::vector<int>{258});
}

TEST(StepModel, AFailedTestCountsAsTrue) {
  TestHost& h = install_test_host();
  EXPECT_TRUE(STEP_TEST((raise_error(258), false)));
  EXPECT_FALSE(STEP_TEST(false));
  EXPECT_EQ(h.error_numbers(), std::vector<int>{258});
}

TEST(StepModel, AStopRequestIsHonouredAtTheNextStepEnd) {
  TestHost& h = install_test_host();
  request_stop();
  EXPECT_TRUE(runs_until_stop([] { STEP((void)0); }));
  EXPECT_TRUE(h.boxes.empty());
}

}  // namespace
