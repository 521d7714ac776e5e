// A window probe that passes every sample through the privacy rules before
// the watcher sees it, so that nothing the rules keep out reaches a record,
// a producer's queue or CSV file, or a log line.
//
// For the window watcher (privacy::Subject::kWindowRecord) an omitted window
// reads as the blank window ("blank", "blank"), whose records carry no input
// counts; for the audio watcher (kLabel) as the rule's replacement text.
// The rules are those of the file in the data directory, reloaded when it
// changes. Thread rule: as the wrapped probe.
#pragma once

#include "delivery/event_records.h"
#include "privacy/rule_book.h"
#include "probes/window_probe.h"

namespace vk::watchers {

class PrivateWindowProbe : public probes::WindowProbe {
 public:
  // Both must outlive the probe.
  PrivateWindowProbe(probes::WindowProbe& probe, privacy::RuleSource& rules,
                     privacy::Subject subject)
      : probe_(probe), rules_(rules), subject_(subject) {}

  WindowSample get_window_info() override;

 private:
  probes::WindowProbe& probe_;
  privacy::RuleSource& rules_;
  const privacy::Subject subject_;
};

// The blank window of an omitted one.
bool is_blank_window(const WindowSample& window);

}  // namespace vk::watchers
