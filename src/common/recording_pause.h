// The pause of recording and whether the watchers run, kept in small files of
// the data directory: the tray and the dashboard's server set a pause, the
// watchers obey it and the dashboard shows it, with nothing shared in memory.
//
// The pause file holds {"since": "<stored form>", "until": "<stored form>"}
// (UTC). It is written whole and crash-safe, so it survives a crash or a
// restart of the program, and it ends by itself: a pause whose `until` has
// passed is no pause, whoever reads it. A file that cannot be read or holds
// anything else counts as no pause.
//
// The recording-state file holds {"pid": <process id>, "recording": <bool>}:
// whether the watchers of the running program are on. A file of another
// process (one that ended, or crashed) means that nothing records.
//
// All functions are thread-safe in the sense that concurrent writers leave one
// of the written files whole; the last write wins.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/datetime.h"

namespace date {
class time_zone;
}

namespace vk {

// The two files in the data directory: "pause.json" and "recording.json".
std::filesystem::path recording_pause_file(const std::filesystem::path& data_dir);
std::filesystem::path recording_state_file(const std::filesystem::path& data_dir);

struct RecordingPause {
  Instant since;  // when the user paused
  Instant until;  // when recording resumes by itself
};

// The lengths a user can choose.
enum class PauseLength { kQuarterHour, kHour, kUntilTomorrow };

// "15m", "1h" and "tomorrow"; none for any other text.
std::optional<PauseLength> parse_pause_length(std::string_view text);

// When a pause of `length` begun at `now` ends: 15 minutes or an hour later,
// or at the next midnight of `zone` for kUntilTomorrow.
Instant pause_end(PauseLength length, Instant now, const date::time_zone* zone = display_zone());

// The pause in force at `now` according to `file`, if any.
std::optional<RecordingPause> read_pause(const std::filesystem::path& file, Instant now);

// Pauses recording from `now` for `length`, replacing any earlier pause.
// Creates the file's folder. Throws FileError.
RecordingPause write_pause(const std::filesystem::path& file, Instant now, PauseLength length,
                           const date::time_zone* zone = display_zone());

// Ends the pause now. A missing file is no error. Throws FileError.
void clear_pause(const std::filesystem::path& file);

// Notes whether this process's watchers are on. Never throws: a file that
// cannot be written is logged.
void write_recording_state(const std::filesystem::path& file, bool recording);

// Whether the watchers of this very process are on, according to `file`.
bool read_recording_state(const std::filesystem::path& file);

}  // namespace vk
