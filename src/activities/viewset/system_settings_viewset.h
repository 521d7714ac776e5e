// SystemSettingsViewSet: the record endpoints over the dashboard's settings
// rows (/api/SystemSettings/), ascending id.
#pragma once

#include "rest/record_viewset.h"

namespace vk::activities {

class SystemSettingsViewSet : public rest::RecordViewSet {
 public:
  SystemSettingsViewSet();
};

}  // namespace vk::activities
