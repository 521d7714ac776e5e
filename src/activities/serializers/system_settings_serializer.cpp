#include "activities/serializers/system_settings_serializer.h"

#include "activities/records.h"

namespace vk::activities {

SystemSettingsSerializer::SystemSettingsSerializer() : RecordSerializer(system_settings_kind()) {}

}  // namespace vk::activities
