#include "backend/urls.h"

#include "activities/viewset/activity_db_info_view.h"
#include "activities/viewset/activity_viewset.h"
#include "activities/viewset/audio_activity_views.h"
#include "activities/viewset/categorized_views.h"
#include "activities/viewset/daemon_settings_viewset.h"
#include "activities/viewset/file_upload_view.h"
#include "activities/viewset/merged_event_view.h"
#include "activities/viewset/periodical_categories_view.h"
#include "activities/viewset/periodical_graph_view.h"
#include "activities/viewset/perspective_views.h"
#include "activities/viewset/privacy_views.h"
#include "activities/viewset/system_settings_viewset.h"
#include "activities/viewset/time_period_view.h"
#include "activities/viewset/total_event_time_by_hour.h"
#include "activities/viewset/user_def_bulk_views.h"
#include "activities/viewset/user_def_editors.h"
#include "activities/viewset/user_def_viewsets.h"
#include "activities/viewset/work_hours_view.h"
#include "activities/viewset/working_time_chart_view.h"
#include "ai/viewset/keyword_candidate_view.h"
#include "ai/viewset/predictor_views.h"
#include "autostart/autostart_view.h"
#include "backend/api_root.h"
#include "backend/pages.h"
#include "backend/service_worker.h"
#include "common/files.h"
#include "common/json.h"
#include "common/logging.h"
#include "system/database_info_view.h"
#include "system/database_upload_views.h"
#include "system/export_view.h"
#include "system/init_db_view.h"
#include "system/table_migration_view.h"
#include "watchers/recording_view.h"
#include "watchers/window_probe_view.h"

namespace vk::backend {

using rest::Route;
using rest::RouteKind;
using rest::RouteTable;

namespace {

const std::vector<std::string> kGet = {"GET"};
const std::vector<std::string> kPost = {"POST"};

void add_api(RouteTable& t) {
  using namespace vk::activities;
  const std::string api = "/api/";
  t.add<BulkCreateActivityView>(api + "Activity/bulk/", kPost);
  t.add<TimePeriodView>(api + "Activity/time_period/", kGet);
  t.add<MergedEventView>(api + "Activity/merged_event/", kGet);
  t.add<PaginatedEventView>(api + "Activity/paginated_event/", kGet);
  t.add<TotalEventTimeByHour>(api + "Activity/total_event_time_by_hour/", kGet);
  t.add<TotalEventTimeForPeriodicalGraph>(api + "Activity/total_event_time_for_periodical/", kGet);
  t.add<NestedPerspectiveView>(api + "user_def/_Perspective/<pk>/", kGet);
  t.add<CategoryListView>(api + "user_def/_Category/", kGet);
  t.add<CategorizedEventView>(api + "Activity/categorized_event/", kGet);
  t.add<SortOutByCategoriesView>(api + "Activity/sort_out_by_categories/", kGet);
  t.add<SortOutByMutiCategoriesView>(api + "Activity/sort_out_by_multi_categories/", kGet);
  t.add<PeriodicalCategoriesView>(api + "Activity/periodical_categories/", kGet);
  t.add<WorkingTimeChartView>(api + "Activity/working_time_chart/", kGet);
  t.add<BulkCreateCategorizedActivityView>(api + "user_def/bulk_c_activity/", kPost);
  t.add<BulkCreateCategorizedKeyWordView>(api + "user_def/bulk_c_keywords/", kPost);
  t.add<DeleteCategorizedActivityView>(api + "user_def/delete_c_activity/", kPost);
  t.add<DeleteCategorizedKeyWordView>(api + "user_def/delete_c_keywords/", kPost);
  t.add<ai::KeywordCandidateView>(api + "user_def/candidate_words/", kGet);
  t.add<PerspectiveEditorView>(api + "user_def/perspective_editor/", kPost);
  t.add<CategoryEditorView>(api + "user_def/category_editor/", kPost);
  t.add<ActivityDbInfoView>(api + "Activity/activity_db_info/<pk>/", kGet);
  t.add<FileUploadView>(api + "Activity/file_upload/", {"GET", "POST"});
  t.add<CreateAudioActivityView>(api + "AudioActivity/CreateActivity/", kPost);
  t.add<CreateAudioActivityView>(api + "AudioActivity/CreateActivity/bulk/", kPost);
  t.add<AudioActivityView>(api + "AudioActivity/Activity/", kGet);
  t.add<AudioActicityUpdateView>(api + "AudioActivity/UpdateActivity/<pk>/", {"PUT", "PATCH"});
  t.add<CombinedActivitiesTestView>(api + "Activity/CombinedActivitiesTest/", kGet);
  t.add<ai::ActivityPredictorsView>(api + "AI/activity_predictors/", kGet);
  t.add<ai::CreateActivityPredictorView>(api + "AI/create_activity_predictor/", kPost);
  t.add<ai::DestroyActivityPredictorView>(api + "AI/destroy_activity_predictor/<pk>/", {"DELETE"});
  t.add<ai::ActivatePredictorView>(api + "AI/activate_predictor/<pk>/", {"PUT", "PATCH"});
  t.add<watchers::WindowProbeView>(api + "ext/window_probe/", kGet);
  t.add<activities::PrivacyRulesView>(api + "ext/privacy/rules/", {"GET", "POST"});
  t.add<activities::PrivacyRulesView>(api + "ext/privacy/rules/<pk>/",
                                      {"GET", "PUT", "PATCH", "DELETE"});
  t.add<activities::PrivacyTestView>(api + "ext/privacy/test/", kPost);
  t.add<activities::PrivacyPreviewView>(api + "ext/privacy/preview/", kPost);
  t.add<activities::PrivacyApplyView>(api + "ext/privacy/apply/", kPost);
  t.add<watchers::RecordingView>(api + "ext/recording/", {"GET", "POST", "DELETE"});
  t.add<autostart::AutostartView>(api + "ext/autostart/", {"GET", "PUT"});
  t.add<activities::WorkHoursView>(api + "ext/work_hours/", kGet);
  t.add<system::ExportView>(api + "ext/export/", kGet);
  t.add(Route{api, kGet, [] {
                return std::make_unique<ApiRootView>(
                    std::vector<std::pair<std::string, std::string>>{
                        {"Activity", "/api/Activity/"},
                        {"SystemSettings", "/api/SystemSettings/"},
                        {"user_def/Perspective", "/api/user_def/Perspective/"},
                        {"user_def/Category", "/api/user_def/Category/"},
                        {"user_def/CategorizedActivity", "/api/user_def/CategorizedActivity/"},
                        {"user_def/CategorizedKeyword", "/api/user_def/CategorizedKeyword/"}});
              }});
  rest::add_record_routes<ActivityViewSet>(t, api + "Activity/");
  t.add<DaemonSettingsViewSet>(api + "Activity/DaemonSettings/<id:pk>/", {"GET", "PUT", "PATCH"});
  rest::add_record_routes<SystemSettingsViewSet>(t, api + "SystemSettings/");
  rest::add_record_routes<PerspectiveViewSet>(t, api + "user_def/Perspective/");
  rest::add_record_routes<CategoryViewSet>(t, api + "user_def/Category/");
  rest::add_record_routes<CategorizedActivityViewSet>(t, api + "user_def/CategorizedActivity/");
  rest::add_record_routes<CategorizedKeyWordViewSet>(t, api + "user_def/CategorizedKeyword/");
}

void add_system(RouteTable& t) {
  using namespace vk::system;
  t.add<DatabaseUploadView>("/system/dbupload/", {"GET", "POST"});
  t.add<DBUpdateHistoryClearView>("/system/history_clear/", kGet);
  t.add<DatabaseInfoView>("/system/dbinfo/", kGet);
  t.add<TableMigrationView>("/system/tbmigrate/", kGet);
  t.add<InitDBView>("/system/init_db/", kGet);
  t.add(Route{"/system/", kGet, [] {
                return std::make_unique<ApiRootView>(
                    std::vector<std::pair<std::string, std::string>>{
                        {"UpdateHistory", "/system/UpdateHistory/"}});
              }});
  rest::add_record_routes<DBUpdateHistoryViewSet>(t, "/system/UpdateHistory/");
}

// The dashboard's page paths, as its build lists them.
std::vector<std::string> page_paths(const std::filesystem::path& templates_dir) {
  std::vector<std::string> paths;
  try {
    const Json list = Json::parse(read_file(templates_dir / "pages.json"));
    for (const auto& p : list) {
      if (p.is_string() && p.get<std::string>().rfind('/', 0) == 0) paths.push_back(p);
    }
  } catch (const std::exception& e) {
    log::server_logger("server.request")
        ->warn("the dashboard's page paths were not read ({}): only / serves it", e.what());
  }
  return paths;
}

void add_pages(RouteTable& t, const std::filesystem::path& templates_dir) {
  t.add<DashboardPage>("/", kGet, RouteKind::kPage);
  for (const auto& p : page_paths(templates_dir)) t.add<DashboardPage>(p, kGet, RouteKind::kPage);
  t.add<ServiceWorkerScript>("/sw.js", kGet, RouteKind::kPage);
  t.add<StaticFiles>("/static/<*path>", kGet, RouteKind::kPage);
  t.add<MediaFiles>("/media/<*path>", kGet, RouteKind::kPage);
}

}  // namespace

RouteTable build_routes(const std::filesystem::path& templates_dir) {
  RouteTable t;
  add_api(t);
  add_system(t);
  add_pages(t, templates_dir);
  return t;
}

}  // namespace vk::backend
