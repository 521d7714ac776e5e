// The delivery settings of a watcher run and the producer they select.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/clock.h"
#include "delivery/event_producer.h"
#include "delivery/record_bodies.h"

namespace vk::delivery {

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
  // Where an HTTP producer keeps the records it has not delivered yet, one
  // folder per target; empty: in memory only (HttpEventProducer).
  std::filesystem::path queue_dir;
  // The kind of record the run delivers: its leftovers are sent at start.
  RecordPath records = RecordPath::kActivity;
};

// The queue folder of a target in the application data directory `data_dir`:
// queue/local for the program's own server, whatever its port; queue/ and the
// URL with every character but letters, digits, '.' and '-' made '_' for
// another target.
std::filesystem::path local_queue_dir(const std::filesystem::path& data_dir);
std::filesystem::path target_queue_dir(const std::filesystem::path& data_dir,
                                       const std::string& post_url);

// The settings of a run the desktop shell starts: UTC, the local server on
// `port` without log-in, no file rotation, the queue in local_queue_dir of
// get_app_dir().
ProducerSettings embedded_producer_settings(int port);

// The settings of a stand-alone run: [DEFAULT] of the watcher configuration,
// with Data_file_path resolved, and the queue in target_queue_dir of the
// data directory that holds the configuration's folder. Missing keys keep the
// values above.
ProducerSettings stand_alone_producer_settings(const ConfigManager& config);

// The selection rule: "FileEventProducer" gives a FileEventProducer writing
// files named with `file_prefix`; "HttpEventProducer" a producer in log-in
// mode; any other value one without log-in. An HTTP producer is a
// QueuedEventProducer on settings.queue_dir, or an HttpEventProducer when
// that is empty. Throws what the producer's
// constructor throws (an unknown zone or encoding, a folder that cannot be
// created). `clock` must outlive the producer.
std::unique_ptr<EventProducer> create_producer(const ProducerSettings& settings,
                                               const std::string& file_prefix = "",
                                               const Clock& clock = system_clock());

}  // namespace vk::delivery
