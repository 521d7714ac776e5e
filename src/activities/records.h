// The stored record kinds of the activity API and their JSON shapes.
#pragma once

#include "activities/storage/tables.h"
#include "rest/record_kind.h"

namespace vk::activities {

// Activity: one stretch of work on one window. Its JSON has no id. Its rows
// (and AudioActivity's) are written by the activity writer only.
const rest::RecordKind& activity_kind();

// AudioActivity: one stretch in which the microphone or the speakers were in
// use, id included.
const rest::RecordKind& audio_activity_kind();

// SystemSettings: the dashboard's settings row, id included.
const rest::RecordKind& system_settings_kind();

}  // namespace vk::activities
