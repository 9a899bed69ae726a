/* A Win32 console program for the runner's own test: it echoes its first argument and exits
 * with the number given as its second, so the test sees that arguments, output and exit code
 * cross the runner (and the VM) unchanged. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  printf("probe: %d arguments, first [%s]\n", argc - 1, argc > 1 ? argv[1] : "");
  return argc > 2 ? atoi(argv[2]) : 0;
}
