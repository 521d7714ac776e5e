// Bulk creation and deletion of registered pairs and keywords.
//
// BulkCreateCategorizedActivityView (POST /api/user_def/bulk_c_activity/),
// BulkCreateCategorizedKeyWordView (POST /api/user_def/bulk_c_keywords/): one
// record object is handled as a create on the kind's collection; an array is
// validated element by element (400 with one error object per element,
// nothing stored, when any fails) and stored with multi-row inserts in one
// transaction; 201 with the stored records, ids included, in the order sent.
// DeleteCategorizedActivityView (POST /api/user_def/delete_c_activity/),
// DeleteCategorizedKeyWordView (POST /api/user_def/delete_c_keywords/): the
// body is an array of record ids; the records that exist are deleted in one
// transaction, the others skipped; 200 with the array as sent. A body that is
// not an array of ids answers 400 and deletes nothing.
#pragma once

#include "rest/endpoint.h"
#include "rest/record_kind.h"

namespace vk::activities {

class BulkCreateView : public rest::ApiView {
 protected:
  rest::Response post(rest::RequestContext& ctx) override;
  virtual const rest::RecordKind& kind() const = 0;
  // The create of one record object.
  virtual rest::Response create_one(rest::RequestContext& ctx) = 0;
};

class BulkCreateCategorizedActivityView : public BulkCreateView {
 protected:
  const rest::RecordKind& kind() const override;
  rest::Response create_one(rest::RequestContext& ctx) override;
};

class BulkCreateCategorizedKeyWordView : public BulkCreateView {
 protected:
  const rest::RecordKind& kind() const override;
  rest::Response create_one(rest::RequestContext& ctx) override;
};

class BulkDeleteView : public rest::ApiView {
 protected:
  rest::Response post(rest::RequestContext& ctx) override;
  virtual const char* table() const = 0;
};

class DeleteCategorizedActivityView : public BulkDeleteView {
 protected:
  const char* table() const override;
};

class DeleteCategorizedKeyWordView : public BulkDeleteView {
 protected:
  const char* table() const override;
};

}  // namespace vk::activities
