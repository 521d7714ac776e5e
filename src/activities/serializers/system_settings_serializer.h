// SystemSettingsSerializer: every column of the settings row, id first.
#pragma once

#include "rest/record_serializer.h"

namespace vk::activities {

class SystemSettingsSerializer : public rest::RecordSerializer {
 public:
  SystemSettingsSerializer();
};

}  // namespace vk::activities
