// The tables of the activity store, named once: every query and every list of
// tables uses these names.
#pragma once

namespace vk::activities {

inline constexpr const char* kActivityTable = "activities_activity";
inline constexpr const char* kAudioActivityTable = "activities_audioactivity";
inline constexpr const char* kSystemSettingsTable = "activities_systemsettings";
inline constexpr const char* kPerspectiveTable = "activities_perspective";
inline constexpr const char* kCategoryTable = "activities_category";
inline constexpr const char* kCategorizedActivityTable = "activities_categorizedactivity";
inline constexpr const char* kCategorizedKeyWordTable = "activities_categorizedkeyword";
inline constexpr const char* kCategorizedActivityEvalTable = "activities_categorizedactivityeval";
inline constexpr const char* kPredictorTable = "activities_activitypredictor";
inline constexpr const char* kFileUpdateHistoryTable = "activities_fileupdatehistory";

// The title that marks a blank period (a stretch without input) in the window
// table.
inline constexpr const char* kBlankTitle = "blank";

}  // namespace vk::activities
