// The database upload and its history.
//
// DatabaseUploadView
//   GET /system/dbupload/: every history record, ascending id.           200
//   POST /system/dbupload/: validates the upload form (400, nothing stored),
//     stores the file in the media folder and the history record as sent,
//     and answers {"path": full path of the stored copy, "f_id": record id}.
//     A path over 128 characters answers 400 under `path` after storing. 201
//   The uploaded file is not opened here.
// DBUpdateHistoryViewSet: record endpoints over the history
//   (/system/UpdateHistory/); create and change take the upload form (a
//   change may leave the file out). DELETE with `f_path` equal to the path of
//   the record's stored copy deletes that copy too; any other `f_path`
//   deletes no file.
// DBUpdateHistoryClearView: GET /system/history_clear/ deletes every stored
//   copy that still exists and every history record, and answers [].
#pragma once

#include "rest/endpoint.h"
#include "rest/record_viewset.h"

namespace vk::system {

class DatabaseUploadView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
  rest::Response post(rest::RequestContext& ctx) override;
};

class DBUpdateHistoryViewSet : public rest::RecordViewSet {
 public:
  DBUpdateHistoryViewSet();

 protected:
  rest::Response list(rest::RequestContext& ctx) override;
  rest::Response retrieve(rest::RequestContext& ctx, std::int64_t id) override;
  rest::Response create(rest::RequestContext& ctx) override;
  rest::Response update(rest::RequestContext& ctx, std::int64_t id, bool partial) override;
  rest::Response destroy(rest::RequestContext& ctx, std::int64_t id) override;
};

class DBUpdateHistoryClearView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::system
