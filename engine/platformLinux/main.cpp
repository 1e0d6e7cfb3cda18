// Program entry for skidlark.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::printf("Skidlark HD v0.9.5\n");
  return 0;
}
