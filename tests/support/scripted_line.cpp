#include "support/scripted_line.h"

#include <cstring>
#include <memory>

#include "serial/async.h"

namespace qvtest {

long ScriptedLine::Read(uint8_t* buf, size_t size) {
  if (read_pos_ >= incoming_.size()) {
    // Replies still to come keep the line open until the program stops
    // sending for a long while: then nothing more can arrive.
    if (keep_open_) return 0;
    if (next_rule_ < rules_.size() && ++idle_reads_ < kMaxIdleReads) return 0;
    return -1;
  }
  idle_reads_ = 0;
  size_t n = std::min(size, incoming_.size() - read_pos_);
  std::memcpy(buf, incoming_.data() + read_pos_, n);
  read_pos_ += n;
  return static_cast<long>(n);
}

bool ScriptedLine::Write(const uint8_t* buf, size_t size) {
  sent_.append(reinterpret_cast<const char*>(buf), size);
  idle_reads_ = 0;
  FireRules();
  return true;
}

void ScriptedLine::FireRules() {
  while (next_rule_ < rules_.size()) {
    const Rule& r = rules_[next_rule_];
    size_t at = sent_.find(r.sent, rule_from_);
    if (at == std::string::npos) return;
    rule_from_ = at + r.sent.size();
    incoming_ += r.reply;
    ++next_rule_;
  }
}

ScriptedLine* InstallScriptedLine(uint16_t ring_entries) {
  auto line = std::make_unique<ScriptedLine>();
  ScriptedLine* raw = line.get();
  qv::Async_OpenLine(0, std::move(line), ring_entries);
  return raw;
}

}  // namespace qvtest
