#pragma once
// A line whose far end is a script: text the game "prints" now, and replies
// that follow once the program has sent a given text. When nothing more is to
// come, the line reports the peer closed, so a dialogue waiting for text that
// never comes ends the way it ends on a dropped connection. While replies are
// still waiting for what the program sends, the line stays open.
#include <string>
#include <vector>

#include "line/line.h"

namespace qvtest {

class ScriptedLine : public qv::Line {
 public:
  // Text available to read now.
  void Give(const std::string& text) { incoming_ += text; }
  // Once the bytes sent since the last matched rule contain `sent`, `reply`
  // becomes readable. Rules fire in order.
  void When(const std::string& sent, const std::string& reply) { rules_.push_back({sent, reply}); }
  // Keep the line open (Read returns 0) when drained, instead of closing.
  void KeepOpen(bool keep) { keep_open_ = keep; }

  const std::string& sent() const { return sent_; }
  void ClearSent() { sent_.clear(), rule_from_ = 0; }
  size_t pending_rules() const { return rules_.size() - next_rule_; }

  int Fd() const override { return -1; }
  long Read(uint8_t* buf, size_t size) override;
  bool Write(const uint8_t* buf, size_t size) override;

 private:
  struct Rule {
    std::string sent, reply;
  };
  void FireRules();

  std::string incoming_;
  size_t read_pos_ = 0;
  std::string sent_;
  size_t rule_from_ = 0;
  std::vector<Rule> rules_;
  size_t next_rule_ = 0;
  bool keep_open_ = false;
  static constexpr int kMaxIdleReads = 100000;
  int idle_reads_ = 0;
};

// Opens port 0 on a new scripted line and returns it (owned by the port).
ScriptedLine* InstallScriptedLine(uint16_t ring_entries = 32000);

}  // namespace qvtest
