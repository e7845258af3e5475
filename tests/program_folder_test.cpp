// The choice of the program's folder from its two sources: the file the process runs, as the
// system tells it, and the path the program was started by (argv[0]).
#include <gtest/gtest.h>

#include <vector>

#include "program_folder.h"

namespace {

using Folders = std::vector<std::filesystem::path>;

struct Case {
  const char* running_file;  // "" when the system cannot tell it
  const char* started_as;    // null when there is no argv[0]
  Folders expected;
};

TEST(ProgramFolder, TheRunningFileComesFirstThenThePathItWasStartedBy) {
  const std::vector<Case> cases = {
      {"/opt/tarnwick/tarnwick", "/opt/tarnwick/tarnwick", {"/opt/tarnwick", "/opt/tarnwick"}},
      {"/opt/tarnwick/tarnwick", "tarnwick", {"/opt/tarnwick"}},
      // A file removed while it runs keeps its folder.
      {"/opt/tarnwick/tarnwick (deleted)", "./tarnwick", {"/opt/tarnwick", "."}},
      {"/tarnwick", nullptr, {"/"}},
      // Without the running file: the folder of argv[0], relative to the folder started from.
      {"", "./tarnwick", {"."}},
      {"", "build/editor/tarnwick", {"build/editor"}},
      {"", "/usr/games/tarnwick", {"/usr/games"}},
      {"", "../tarnwick", {".."}},
      // A bare name was found on PATH, and an empty or missing argv[0] tells nothing.
      {"", "tarnwick", {}},
      {"", "", {}},
      {"", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.running_file) + " | " + (c.started_as ? c.started_as : "(none)"));
    EXPECT_EQ(program_folder_choices(c.running_file, c.started_as), c.expected);
  }
}

}  // namespace
