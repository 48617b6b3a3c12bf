#pragma once
// What the receive-path benchmarks feed: the captured game text, repeated to
// a fixed size, and a line that hands a text out as fast as it is read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "line/line.h"

namespace qvbench {

inline constexpr size_t kTextBytes = 10u << 20;
inline constexpr double kMiB = 1 << 20;

// The example screens of the .txt and .ans files of the game-text folder
// without their "####" header lines (the game never prints those), the files
// in name order, repeated to kTextBytes.
inline const std::string& GameText() {
  static const std::string text = [] {
    std::vector<std::filesystem::path> files;
    std::error_code missing;  // a missing folder reads as no text
    for (const auto& entry : std::filesystem::directory_iterator(QV_BENCH_DATA_DIR, missing)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".txt" || ext == ".ans") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string once;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("####", 0) != 0) once += line + "\n";
    }
    if (once.empty()) {
      std::fprintf(stderr, "no game text in %s\n", QV_BENCH_DATA_DIR);
      std::exit(1);
    }
    std::string all;
    all.reserve(kTextBytes + once.size());
    while (all.size() < kTextBytes) all += once;
    all.resize(kTextBytes);
    return all;
  }();
  return text;
}

// The BBS: hands out the text as fast as it is read, ignores what is sent,
// and closes at the end.
class TextLine : public qv::Line {
 public:
  explicit TextLine(const std::string& text) : text_(text) {}
  int Fd() const override { return -1; }
  long Read(uint8_t* buf, size_t size) override {
    if (at_ >= text_.size()) return -1;
    size_t n = std::min(size, text_.size() - at_);
    std::memcpy(buf, text_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }
  bool Write(const uint8_t*, size_t) override { return true; }

 private:
  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace qvbench
