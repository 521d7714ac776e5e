// The keyword pattern of a category: the pattern engine of patterns/, under
// the names the categorising code uses.
#pragma once

#include "patterns/keyword_pattern.h"

namespace vk::activities {

using patterns::appendCCString;
using patterns::getNegativeRegex;
using patterns::getPositiveRegex;
using patterns::getRegex;
using patterns::Regex;
using patterns::to_nfc;
using patterns::to_nfd;

}  // namespace vk::activities
