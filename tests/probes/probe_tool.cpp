// Drives the system's probes and listeners from the command line, for the
// end-to-end scripts:
//
//   probe_tool window          prints "app<TAB>title" of the window in front
//   probe_tool audio           prints "active" or "silent"
//   probe_tool listen          prints "listening" once both listeners run, then
//                              one line per input event until its standard
//                              input ends: "press X Y BUTTON",
//                              "release X Y BUTTON", "scroll DX DY", "key" or
//                              "arrow"; also "active" after each look of
//                              the desktop's idle signal (Wayland) that
//                              finds the user active; then "stopped"
//   probe_tool input           prints the input source's name and message
//   probe_tool gnome-window    the GNOME Shell probe's answer, as window
//   probe_tool gnome-state     what the GNOME Shell probe tells the user after
//                              its first look (its extension installed from
//                              $VK_GNOME_EXTENSION_FORMS, the shipped forms)
//   probe_tool kwin-window     the KWin probe's answer, once per line read from
//                              standard input ("error: ..." when it fails)
//   probe_tool idle mutter|screensaver
//                              prints "active" or "idle" from that idle time
//
// Exit code 1 with the error on standard error when the probe fails.
#include <cstdlib>
#include <iostream>
#include <limits>
#include <mutex>
#include <string>

#include "probes/audio_probe.h"
#include "probes/gnome_extension.h"
#include "probes/input_listener.h"
#include "probes/input_source_choice.h"
#include "probes/linux/idle_sources.h"
#include "probes/linux/window_probes.h"
#include "probes/window_probe.h"
#include "probes/window_probe_choice.h"

using namespace vk::probes;

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  try {
    if (what == "window") {
      vk::WindowSample s = get_window_info();
      std::cout << s.app << "\t" << s.title << std::endl;
      return 0;
    }
    if (what == "audio") {
      std::cout << (make_audio_probe()->is_audio_active() ? "active" : "silent") << std::endl;
      return 0;
    }
    if (const char* forms = std::getenv("VK_GNOME_EXTENSION_FORMS")) {
      set_gnome_extension_forms_dir(forms);
    }
    if (what == "gnome-state") {
      try {
        make_gnome_window_probe()->get_window_info();
      } catch (const std::exception&) {
      }
      auto choice = remembered_window_probe_choice();
      std::cout << (choice ? choice->message : "") << std::endl;
      return 0;
    }
    if (what == "gnome-window") {
      vk::WindowSample s = make_gnome_window_probe()->get_window_info();
      std::cout << s.app << "\t" << s.title << std::endl;
      return 0;
    }
    if (what == "kwin-window") {
      auto probe = make_kwin_window_probe();
      std::string line;
      while (std::getline(std::cin, line)) {
        try {
          vk::WindowSample s = probe->get_window_info();
          std::cout << s.app << "\t" << s.title << std::endl;
        } catch (const std::exception& e) {
          std::cout << "error: " << e.what() << std::endl;
        }
      }
      return 0;
    }
    if (what == "idle" && argc > 2) {
      const std::string which = argv[2];
      auto source = which == "mutter" ? make_mutter_idle_source() : make_screensaver_idle_source();
      std::cout << (source->user_active() ? "active" : "idle") << std::endl;
      return 0;
    }
    if (what == "input") {
      system_input_listeners();
      auto choice = remembered_input_source_choice();
      if (!choice) throw std::runtime_error("no input source was chosen");
      std::cout << input_source_name(choice->kind) << "\t" << choice->message << std::endl;
      return 0;
    }
    if (what == "listen") {
      std::mutex mu;
      auto say = [&](const std::string& line) {
        std::lock_guard lock(mu);
        std::cout << line << std::endl;
      };
      auto mouse = system_input_listeners().start_mouse(
          {[&](double x, double y, int button, bool pressed) {
             say(std::string(pressed ? "press " : "release ") + std::to_string(int(x)) + " " +
                 std::to_string(int(y)) + " " + std::to_string(button));
           },
           [&](double, double, int dx, int dy) {
             say("scroll " + std::to_string(dx) + " " + std::to_string(dy));
           }});
      auto keyboard = system_input_listeners().start_keyboard(
          [&](Key k) { say(k == Key::kOther ? "key" : "arrow"); });
      auto activity = system_input_listeners().start_activity([&] { say("active"); });
      say("listening");
      // The script closes our input once it has seen the events it expects.
      std::cin.ignore(std::numeric_limits<std::streamsize>::max());
      mouse->stop();
      keyboard->stop();
      activity->stop();
      say("stopped");
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  std::cerr << "usage: probe_tool window|audio|input|listen" << std::endl;
  return 2;
}
