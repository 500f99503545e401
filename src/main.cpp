#include "run/program.h"

int main(int argc, char** argv) { return paxlor::ProgramMain(argc, argv); }
