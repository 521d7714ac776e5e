#include "delivery/remote_settings.h"

#include <unistd.h>

#include <stdexcept>

#include "common/logging.h"

namespace vk::delivery {

std::optional<Json> RemoteSettings::get_settings(const std::string& config_target,
                                                 const std::string& kind) {
  std::string url = config_target;
  url += config_target.find('?') == std::string::npos ? '?' : '&';
  url += "file=" + HttpClient::escape(kind) + "&process_id=" + std::to_string(::getpid());
  HttpResponse r;
  try {
    r = client().get(url, post_headers());
  } catch (const HttpTransportError& e) {
    auto log = log::get_logger("awatch.settings");
    log->error("ConnectinError");
    log->error("{}", e.what());
    return std::nullopt;
  }
  try {
    return Json::parse(r.body);
  } catch (const Json::parse_error& e) {
    throw std::runtime_error("the settings answer of " + url + " (" + std::to_string(r.status) +
                             ") is not JSON: " + e.what());
  }
}

}  // namespace vk::delivery
