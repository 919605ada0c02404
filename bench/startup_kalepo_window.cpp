// The program as a user starts it (the same entry as `kalepo`), ended at the first paint of its
// tree: one side of the start-up benchmark.

#include "app/program_entry.h"
#include "first_paint_exit.h"
#include "mainwindow/tform1.h"

int main(int argc, char** argv) {
    return kalepo::RunProgram(
        argc, argv, [](kalepo::TForm1& window) { kalepo::bench::ExitAtFirstPaintOfTree(window); });
}
