/* Stands in for a downloaded engine setup program: run by the shell when the updater hands
 * it over, it writes its own path into the file named by ZARN_SETUP_MARK, so the test sees
 * that exactly this file was started. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(void) {
  const char* mark = getenv("ZARN_SETUP_MARK");
  char self[MAX_PATH] = "";
  FILE* out;
  if (!mark) return 2;
  GetModuleFileNameA(NULL, self, sizeof self);
  out = fopen(mark, "w");
  if (!out) return 1;
  fprintf(out, "%s\n", self);
  fclose(out);
  return 0;
}
