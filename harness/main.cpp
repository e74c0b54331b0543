#include "harness/main_entry.h"

int main(int argc, char** argv) { return velmo::Main(argc, argv); }
