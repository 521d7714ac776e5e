// What an activity file import leaves behind when the program dies during it:
// the stored copy of the uploaded file in the media folder (an import removes
// it when it ends, also when it fails) and a history record still holding the
// status its client sent.
#pragma once

#include "common/paths.h"

namespace vk::bootstrap {

// The status of a history record whose import was cut short.
inline constexpr const char* kImportInterrupted = "import interrupted";

// Removes every stored copy that a file import history record names and that
// is still in the media folder, and sets that record's status to
// kImportInterrupted. A name that an uploaded database's history record also
// names is that upload's file and stays. Runs before the server starts, when
// no import is under way. Answers how many records were mended.
int clear_import_leftovers(const AppPaths& paths);

}  // namespace vk::bootstrap
