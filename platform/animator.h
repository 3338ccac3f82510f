// An animation state machine as far as the game drives it: triggers set by name. The scene
// (or a front-end) decides what a trigger plays; set triggers are recorded.
#pragma once
#include <string>
#include <vector>

#include "platform/component.h"

namespace pf {

class Animator : public Component {
 public:
  void setTrigger(const std::string& name);
  const std::vector<std::string>& triggers() const { return triggers_; }

 private:
  std::vector<std::string> triggers_;
};

}  // namespace pf
