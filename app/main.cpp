// Kalepo: a personal telephone directory kept as a tree.

#include "app/program_entry.h"

int main(int argc, char** argv) {
    return kalepo::RunProgram(argc, argv);
}
