#pragma once
// /U: the program ends and the universe mapper qvnmaper, beside it, starts on
// the same data file.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The mapper beside the program started as arg_list (its own path).
std::string MapperProgramPath(const char* arg_list);

// The mapper's arguments: its path, this program's name without directory
// and extension, the data file number and the root sector, "1".
std::vector<std::string> MapperArgs(const std::string& mapper, const char* arg_list,
                                    int16_t file_num, int16_t sector);

// 0 when path names a regular file this process may execute, else the
// errno that starting it would give.
int MapperStartError(const std::string& path);

// Asks, then shuts everything down as at program end and replaces the
// program with the mapper. A mapper that cannot be started is said, and the
// program carries on with nothing shut down.
void MapUniverse(int16_t sector, const char* arg_list);

}  // namespace qv
