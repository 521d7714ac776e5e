#include "activities/viewset/system_settings_viewset.h"

#include "activities/records.h"

namespace vk::activities {

SystemSettingsViewSet::SystemSettingsViewSet() : RecordViewSet(system_settings_kind()) {}

}  // namespace vk::activities
