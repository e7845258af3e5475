// The step model: errors recorded once per step, reported after it, Yes and No.
#include <gtest/gtest.h>

#include <new>

#include "step_scheduler.h"
#include "test_host.h"

#define STEP_BASE 90000

namespace {

// A step's number is its file's base plus its line: the step stands on the next line.
constexpr unsigned failing_step_number = STEP_BASE + __LINE__ + 1;
void failing_step(int first, int second) { STEP(raise_error(first); raise_error(second)); }

TEST(StepModel, ReportsTheFirstErrorOfAStepAfterIt) {
  TestHost& h = install_test_host();
  failing_step(53, 62);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].title, "Unhandled Error #53");
  EXPECT_EQ(h.boxes[0].text, "Line: " + std::to_string(failing_step_number) +
                                 " (in main module)\nFile not found\nContinue?");
  EXPECT_FALSE(error_pending());
}

TEST(StepModel, NoEndsTheProgram) {
  TestHost& h = install_test_host();
  h.answers.push_back(false);
  EXPECT_TRUE(runs_until_stop([] { failing_step(258, 0); }));
  EXPECT_TRUE(h.stopped);
  EXPECT_EQ(h.exit_status, exit_ended_by_user);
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
  EXPECT_EQ(h.exit_status, exit_ended_by_user);
}

// Exhausted memory deep inside a step unwinds to the top of the logic thread, which shows
// the critical box and ends with status 1; the rest of the step does not run.
TEST(OutOfMemory, UnwindsToTheCriticalBoxAndEndsWithStatus1) {
  TestHost& h = install_test_host();
  static bool step_went_on;
  step_went_on = false;
  EXPECT_TRUE(
      runs_until_stop([] { run_logic([] { STEP(throw std::bad_alloc(); step_went_on = true); }); }));
  EXPECT_FALSE(step_went_on);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].title, "Critical Error #1");
  EXPECT_EQ(h.boxes[0].text, "Out of memory");
  EXPECT_EQ(h.exit_status, exit_out_of_memory);
}

TEST(OutOfMemory, AnotherThreadsIsReportedAtTheNextStepEnd) {
  TestHost& h = install_test_host();
  note_out_of_memory();
  EXPECT_TRUE(runs_until_stop([] { STEP((void)0); }));
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].title, "Critical Error #1");
  EXPECT_EQ(h.exit_status, exit_out_of_memory);
}

TEST(OutOfMemory, AProgramThatReturnsEndsAsStoppedByTheUser) {
  TestHost& h = install_test_host();
  EXPECT_TRUE(runs_until_stop([] { run_logic([] {}); }));
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_EQ(h.exit_status, exit_ended_by_user);
}

}  // namespace
