// The stored record kinds of the activity API and their JSON shapes.
#pragma once

#include "rest/record_kind.h"

namespace vk::activities {

inline constexpr const char* kActivityTable = "activities_activity";
inline constexpr const char* kAudioActivityTable = "activities_audioactivity";
inline constexpr const char* kSystemSettingsTable = "activities_systemsettings";
// The title that marks a blank period (a stretch without input).
inline constexpr const char* kBlankTitle = "blank";

// Activity: one stretch of work on one window. Its JSON has no id.
const rest::RecordKind& activity_kind();

// AudioActivity: one stretch in which the microphone or the speakers were in
// use, id included.
const rest::RecordKind& audio_activity_kind();

// SystemSettings: the dashboard's settings row, id included.
const rest::RecordKind& system_settings_kind();

}  // namespace vk::activities
