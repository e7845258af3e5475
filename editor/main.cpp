// The tarnwick program: the platform starts its window and runs the editor, which owns the
// one editor state for the whole run, on the logic thread.
#include "program.h"
#include "routines.h"

namespace {

void program() {
  Editor editor;
  start_editor(editor);
}

}  // namespace

int main(int argc, char** argv) { run_program(argc, argv, program); }
