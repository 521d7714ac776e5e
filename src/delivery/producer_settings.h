// The delivery settings of a watcher run and the producer they select.
#pragma once

#include <memory>
#include <string>

#include "delivery/clock.h"
#include "delivery/event_producer.h"

namespace vk::awatch {

class ConfigManager;

struct ProducerSettings {
  std::string time_zone = "UTC";  // IANA zone of the records' times
  std::string ev_producer_class = "HttpEventProducerLocal";
  std::string post_url;  // base URL, ending in "/"
  std::string user_name;
  std::string password;
  std::string data_file_path = "./data/";  // the file producer's folder, as text
  std::string encoding = "utf-8";
  std::string file_rotate = "None";  // "day", "week", "month"; "None": none
};

// The settings of a run the desktop shell starts: UTC, the local server on
// `port` without log-in, no file rotation.
ProducerSettings embedded_producer_settings(int port);

// The settings of a stand-alone run: [DEFAULT] of the watcher configuration,
// with Data_file_path resolved. Missing keys keep the values above.
ProducerSettings stand_alone_producer_settings(const ConfigManager& config);

// The selection rule: "FileEventProducer" gives a FileEventProducer writing
// files named with `file_prefix`; "HttpEventProducer" an HttpEventProducer in
// log-in mode; any other value one without log-in. Throws what the producer's
// constructor throws (an unknown zone or encoding, a folder that cannot be
// created). `clock` must outlive the producer.
std::unique_ptr<EventProducer> create_producer(const ProducerSettings& settings,
                                               const std::string& file_prefix = "",
                                               const Clock& clock = system_clock());

}  // namespace vk::awatch
