// The window probe of macOS: one AppleScript, compiled once and run through
// NSAppleScript against System Events, answers the name of the frontmost
// application process and the "AXTitle" of its window whose "AXMain" is true
// (empty when there is none or it cannot be read).
#import <Foundation/Foundation.h>

#include "probes/window_probe.h"

#include <string>

#include "common/text.h"

namespace vk::probes {
namespace {

NSString* const kScript = @"set window_title to \"\"\n"
                           "tell application \"System Events\"\n"
                           "  set front_app to first application process whose frontmost is true\n"
                           "  set app_name to name of front_app\n"
                           "  tell process app_name\n"
                           "    try\n"
                           "      tell (1st window whose value of attribute \"AXMain\" is true)\n"
                           "        set window_title to value of attribute \"AXTitle\"\n"
                           "      end tell\n"
                           "    end try\n"
                           "  end tell\n"
                           "end tell\n"
                           "return app_name & linefeed & window_title\n";

class AppleScriptWindowProbe final : public WindowProbe {
 public:
  WindowSample get_window_info() override {
    @autoreleasepool {
      if (script_ == nil) script_ = [[NSAppleScript alloc] initWithSource:kScript];
      NSDictionary* error = nil;
      NSAppleEventDescriptor* result = [script_ executeAndReturnError:&error];
      if (error != nil || result == nil) {
        std::string text =
            error != nil ? std::string([[error description] UTF8String]) : std::string("no result");
        throw WindowProbeError("AppleScript failed: " + text);
      }
      NSString* value = [result stringValue];
      const std::string out = value != nil ? std::string([value UTF8String]) : std::string();
      WindowSample s;
      const auto first = out.find('\n');
      s.app = out.substr(0, first);
      if (first != std::string::npos) {
        const auto second = out.find('\n', first + 1);
        s.title = out.substr(first + 1,
                             second == std::string::npos ? std::string::npos : second - first - 1);
      }
      s.title = std::string(text::first_line(s.title));
      return s;
    }
  }

 private:
  // Created on first use and kept: the script is compiled once per process.
  NSAppleScript* script_ = nil;
};

}  // namespace

std::unique_ptr<WindowProbe> make_platform_window_probe() {
  return std::make_unique<AppleScriptWindowProbe>();
}

}  // namespace vk::probes
