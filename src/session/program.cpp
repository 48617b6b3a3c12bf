#include "session/program.h"

#include <cstdio>

namespace qv {

int ProgramMain(int, char**) {
  std::printf("quorvane %s\n", QV_VERSION);
  return 0;
}

}  // namespace qv
