#pragma once
// The data file the universe mapper shows: read, never written.
#include <cstdint>
#include <string>

namespace qv::mapper {

// The mapper's command line: PROGRAM FILENUM ROOT [1].
struct MapperArgs {
  int16_t file_num = 0;
  int16_t root = 0;  // 0: the data file's MapRoot
};

// False with *why for a command line that is not the mapper's.
bool ParseMapperArgs(int argc, char** argv, MapperArgs* args, std::string* why);

// Reads QUORVANE.CFG and entry file_num's data file into the database
// without writing either. False with *why when one is missing or damaged.
bool LoadMapperData(int16_t file_num, std::string* why);

// The root sector to show: root, else the data file's MapRoot. False with
// *why when it is not a sector of the universe.
bool MapperRoot(int16_t root, int16_t* sector, std::string* why);

}  // namespace qv::mapper
