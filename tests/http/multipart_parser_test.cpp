// The boundary of a form is read from its Content-Type as senders write it.
#include "http/multipart_parser.h"

#include <gtest/gtest.h>

namespace vk::http {
namespace {

TEST(MultipartBoundary, IsReadFromTheContentTypeOfAFormOnly) {
  struct Case {
    const char* type;
    std::optional<std::string> boundary;
  };
  const Case cases[] = {
      {"multipart/form-data; boundary=----WebKitFormBoundaryX", "----WebKitFormBoundaryX"},
      {"Multipart/Form-Data;boundary=\"a b\"", "a b"},
      {"multipart/form-data; charset=utf-8; boundary=x", "x"},
      {"multipart/form-data", std::nullopt},
      {"multipart/form-data; boundary=", std::nullopt},
      {"multipart/mixed; boundary=x", std::nullopt},
      {"application/json", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(multipart_boundary(c.type), c.boundary);
  }
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=" + std::string(71, 'x')),
            std::nullopt);
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=" + std::string(70, 'x')),
            std::string(70, 'x'));
}

}  // namespace
}  // namespace vk::http
