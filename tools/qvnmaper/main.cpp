// qvnmaper: the universe map of one BBS data file from a root sector, in a
// window where a display can be opened, otherwise on the text screen. The
// data file and the configuration are only read.
#include <cstdio>
#include <memory>
#include <string>

#include "map/map_view.h"
#include "mapper_data.h"
#include "platform/console.h"
#include "session/game_state.h"

int main(int argc, char** argv) {
  using namespace qv;
  mapper::MapperArgs args;
  std::string why;
  int16_t root = 0;
  if (!mapper::ParseMapperArgs(argc, argv, &args, &why) ||
      !mapper::LoadMapperData(args.file_num, &why) || !mapper::MapperRoot(args.root, &root, &why)) {
    std::fprintf(stderr, "qvnmaper: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<Console> console = MakeConsole(&why);
  if (!console) {
    std::fprintf(stderr, "qvnmaper: %s\n", why.c_str());
    return 1;
  }
  SetConsole(console.get());
  InputSector = root;
  DestSector = 0;
  GraphStart();
  SetConsole(nullptr);
  console.reset();
  std::printf("qvnmaper: the universe map of sector %d is closed.\n", root);
  return 0;
}
