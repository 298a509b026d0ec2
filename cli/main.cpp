// tandrel: the engine driven with no window, for scripts, batch jobs and pipelines.
#include <cstdio>

int main() {
  std::puts("tandrel " TANDREL_VERSION);
  return 0;
}
